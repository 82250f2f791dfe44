#include <gtest/gtest.h>

#include "module/subBoard/base/CAbstractPortSimulator.h"

namespace {

class TestPort : public CAbstractPortSimulator {
  public:
    explicit TestPort(uint8_t idx, int* deleted = nullptr)
        : CAbstractPortSimulator(EVideoPortType_None, SAllChipIdx(0), SFpgaChipPort(0), nullptr),
          m_deleted(deleted) {
        setPortIdxToBoard(idx);
    }
    ~TestPort() override {
        if (m_deleted != nullptr) {
            ++*m_deleted;
        }
    }
    bool paramToJson(nlohmann::json&) override { return false; }

  private:
    int* m_deleted;
};

TEST(PortModel, SubPortsAreKeptInBoardOrder) {
    int deleted = 0;
    {
        TestPort top(0);
        auto* a = new TestPort(3, &deleted);
        auto* b = new TestPort(1, &deleted);
        auto* c = new TestPort(2, &deleted);
        EXPECT_TRUE(top.addSubPort(a));
        EXPECT_FALSE(top.addSubPort(a));
        top.addSubPort(b);
        top.addSubPort(c);
        EXPECT_TRUE(top.updateSubPortOrder());
        auto subs = top.getSubPorts();
        ASSERT_EQ(subs.size(), 3u);
        EXPECT_EQ(subs[0]->GetPortIdxToBoard(), 1);
        EXPECT_EQ(subs[2]->GetPortIdxToBoard(), 3);
        EXPECT_FALSE(top.updateSubPortOrder());
        // A change two levels down is reported at the top.
        auto* d = new TestPort(9, &deleted);
        auto* e = new TestPort(4, &deleted);
        b->addSubPort(d);
        b->addSubPort(e);
        EXPECT_TRUE(top.updateSubPortOrder());
        EXPECT_FALSE(top.setPortIdxToBoard(0));
    }
    EXPECT_EQ(deleted, 5);
}

}  // namespace

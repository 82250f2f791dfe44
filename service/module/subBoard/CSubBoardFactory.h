#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "models/common/CDifferenceTypeFactory.h"
#include "module/subBoard/base/SubBoardDefine.h"

class CDeviceSimulator;
class CSubBoardSimulator;

// Creates slot-card models by their one-byte board type. Each board-type source file registers
// its class from its static initialiser; per-model classes (the back boards) register under the
// model too.
class CSubBoardFactory {
  public:
    using Creator =
        std::function<CSubBoardSimulator*(uint16_t, ESubBoardID, EBoardSET, uint8_t, CDeviceSimulator*)>;

    static std::map<ESubBoardID, Creator>& creators();
    static std::map<ESubBoardID, EBoardSET>& families();
    static std::map<EDeviceID, std::map<ESubBoardID, Creator>>& modelCreators();
    static std::map<EDeviceID, std::map<ESubBoardID, EBoardSET>>& modelFamilies();

    // A new model, or null when no class is registered for the type. The family is the one
    // registered for the type when there is one.
    static CSubBoardSimulator* createSubBoardObj(uint16_t slot, ESubBoardID type, EBoardSET family,
                                                 uint8_t valid, CDeviceSimulator* owner);
    // The model's own class for the type, with the family registered for that model and type.
    static CSubBoardSimulator* createSubBoardObj(EDeviceID model, uint16_t slot, ESubBoardID type,
                                                 EBoardSET family, uint8_t valid, CDeviceSimulator* owner);

    template <class T>
    class Register {
      public:
        Register(ESubBoardID type, EBoardSET family) {
            creators()[type] = &create;
            families()[type] = family;
            logRegistered(type);
        }
        Register(EDeviceID model, ESubBoardID type, EBoardSET family) {
            modelCreators()[model][type] = &create;
            modelFamilies()[model][type] = family;
            logRegistered(type);
        }
        static CSubBoardSimulator* create(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                                          CDeviceSimulator* owner) {
            return new T(slot, type, family, valid, owner);
        }
    };

  private:
    static void logRegistered(ESubBoardID type);
};

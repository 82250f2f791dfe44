#pragma once

#include <memory>
#include <string>

struct evp_md_ctx_st;

// MD5 (RFC 1321) of buffers and files, printed as 32 lower-case hexadecimal digits.
class CMD5 {
  public:
    CMD5();
    ~CMD5();
    CMD5(const CMD5&) = delete;
    CMD5& operator=(const CMD5&) = delete;

    void appendBuf(unsigned char* data, unsigned int length);
    // Finishes the digest; the object serves one digest.
    std::string toStr() const;

    // Digest of the whole file read in chunks of chunkSize; empty when it cannot be opened.
    static std::string CalculateFileMd5(const std::string& path, unsigned long chunkSize);

  private:
    evp_md_ctx_st* m_ctx;
};

#pragma once

#include <mutex>
#include <string>
#include <vector>

typedef void CURL;

// An HTTP client over one reused libcurl handle. Requests of several threads on one helper are
// serialised: the handle is not safe to share.
class CurlHelper {
  public:
    CurlHelper();
    ~CurlHelper();
    CurlHelper(const CurlHelper&) = delete;
    CurlHelper& operator=(const CurlHelper&) = delete;

    // POST of `body`; the answer is appended to `response`. True when the transfer completed,
    // whatever the HTTP status (stored in `httpCode`).
    bool post(const std::string& url, const std::string& body, std::string& response,
              const std::vector<std::string>& headers, long& httpCode, long timeoutMs);
    // GET; as post without a body.
    bool get(const std::string& url, std::string& response, const std::vector<std::string>& headers,
             long& httpCode, long timeoutMs);

    // True for URLs whose host is the loopback address: they never need the network checks.
    static bool isLoopbackUrl(const std::string& url);

  private:
    bool perform(const char* method, const std::string& url, const std::string* body, std::string& response,
                 const std::vector<std::string>& headers, long& httpCode, long timeoutMs);

    std::mutex m_mutex;
    CURL* m_curl = nullptr;
};

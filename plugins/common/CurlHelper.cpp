#include "CurlHelper.h"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

namespace {

constexpr long kConnectTimeoutMs = 2000;
// Abort a transfer that delivers less than one byte per second for three seconds.
constexpr long kLowSpeedLimit = 1;
constexpr long kLowSpeedTimeSec = 3;

size_t appendChunk(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

CurlHelper::CurlHelper() : m_curl(curl_easy_init()) {}

CurlHelper::~CurlHelper() {
    if (m_curl != nullptr) {
        curl_easy_cleanup(m_curl);
    }
}

bool CurlHelper::isLoopbackUrl(const std::string& url) {
    auto hostStart = url.find("://");
    hostStart = hostStart == std::string::npos ? 0 : hostStart + 3;
    auto host = url.substr(hostStart, url.find_first_of(":/", hostStart) - hostStart);
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]";
}

bool CurlHelper::post(const std::string& url, const std::string& body, std::string& response,
                      const std::vector<std::string>& headers, long& httpCode, long timeoutMs) {
    // \todo Default-route and internet-reachability checks before a POST to a remote host. A
    // loopback URL never needs them: the local device service answers without any network.
    return perform("POST", url, &body, response, headers, httpCode, timeoutMs);
}

bool CurlHelper::get(const std::string& url, std::string& response, const std::vector<std::string>& headers,
                     long& httpCode, long timeoutMs) {
    return perform("GET", url, nullptr, response, headers, httpCode, timeoutMs);
}

bool CurlHelper::perform(const char* method, const std::string& url, const std::string* body,
                         std::string& response, const std::vector<std::string>& headers, long& httpCode,
                         long timeoutMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_curl == nullptr) {
        spdlog::error("curl_easy_init failed.");
        return false;
    }
    curl_easy_reset(m_curl);
    curl_slist* headerList = nullptr;
    for (const auto& h : headers) {
        headerList = curl_slist_append(headerList, h.c_str());
    }
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, appendChunk);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(m_curl, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSec);
    curl_easy_setopt(m_curl, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    if (body != nullptr) {
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, "POST");
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body->c_str());
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    } else {
        curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    }
    CURLcode rc = curl_easy_perform(m_curl);
    curl_slist_free_all(headerList);
    if (rc != CURLE_OK) {
        const char* text = curl_easy_strerror(rc);
        spdlog::error("curl {} failed: {} (error code: {})", method, text != nullptr ? text : "unknown",
                      static_cast<int>(rc));
        return false;
    }
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &httpCode);
    return true;
}

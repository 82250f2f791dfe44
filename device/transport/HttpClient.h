#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The small blocking HTTP/1.1 client of the player-box search: one request per connection, the
// answer read until the server closes. Failures are thrown as std::runtime_error with a fixed text.
class HttpClient {
  public:
    static constexpr int kConnectWaitMs = 100;
    // A silent or endless peer must not hold the search: reads wait at most this long and stop at
    // this size.
    static constexpr int kReadTimeoutMs = 2000;
    static constexpr size_t kMaxResponse = 64 * 1024;
    static constexpr size_t kReadPiece = 4096;

    struct ParsedUrl {
        std::string scheme;
        std::string host;
        std::string path;
        uint16_t port = 0;
    };
    struct Response {
        int statusCode = 0;
        std::string statusText;
        std::map<std::string, std::string> headers;
        std::string body;
    };

    // `connectPort` other than 0 replaces the URL's port for the connection only (port overrides).
    Response Get(const std::string& url, const std::map<std::string, std::string>& headers,
                 uint16_t connectPort = 0);
    Response Request(const std::string& method, const std::string& url, const std::string& body,
                     const std::map<std::string, std::string>& headers, uint16_t connectPort = 0);
    static ParsedUrl ParseUrl(const std::string& url);
    static std::string ParseChunkedBody(const std::string& body);
};

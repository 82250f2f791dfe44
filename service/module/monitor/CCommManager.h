#pragma once

class CommManager;

// The service's front of the communication object (HTTP routes, WebSocket server, e-mail).
// The communication object comes with the communication library; until then there is none, and
// the front works without it as it does when its creation fails.
class CCommManager {
  public:
    static constexpr int kWebSocketPort = 8082;

    CCommManager() = default;
    CCommManager(const CCommManager&) = delete;
    CCommManager& operator=(const CCommManager&) = delete;

    // The communication object, or null.
    CommManager* getICommManager() const { return m_commManager; }
    // Starts the WebSocket server on 8082 when there is a communication object.
    void startWSServer();

  private:
    CommManager* m_commManager = nullptr;
};

#pragma once

// Process-wide owner of the service's managers: building it builds every manager in a fixed
// order and starts the threads those managers start; the destructor frees them in a fixed order.
class CCenterManager {
  public:
    static CCenterManager& getInstance();

    CCenterManager(const CCenterManager&) = delete;
    CCenterManager& operator=(const CCenterManager&) = delete;

  private:
    CCenterManager();
    ~CCenterManager();
};

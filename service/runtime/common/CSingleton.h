#pragma once

// Process-wide objects: built on first use (thread-safe), destroyed at exit in reverse order.
template <typename T>
class CSingleton {
  public:
    static T& getInstance() {
        static T instance;
        return instance;
    }
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

  protected:
    CSingleton() = default;
    ~CSingleton() = default;
};

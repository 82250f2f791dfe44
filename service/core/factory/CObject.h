#pragma once

#include <string>

// Root of every class created by name; keeps the name it was created under.
class CObject {
  public:
    explicit CObject(std::string className) : m_className(std::move(className)) {}
    virtual ~CObject() = default;
    virtual std::string getClassName() const { return m_className; }

  private:
    std::string m_className;
};

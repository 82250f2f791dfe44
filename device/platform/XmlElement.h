#pragma once

#include <tinyxml2.h>

#include <string>

// Text forms of an unsigned value in the configuration files.
enum EnTextRadix { TEXT_RADIX_OCT = 0, TEXT_RADIX_DEC = 1, TEXT_RADIX_HEX = 2 };

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

XMLElement* InsertElement(XMLDocument& document, const char* name);
XMLElement* InsertElement(XMLDocument& document, const char* name, const char* value);
XMLElement* InsertElement(XMLDocument& document, const char* name, int value);
XMLElement* InsertElement(XMLDocument& document, const char* name, unsigned int value);
XMLElement* InsertElement(XMLDocument& document, const char* name, long value);
XMLElement* InsertElement(XMLDocument& document, const char* name, unsigned long value);
XMLElement* InsertElement(XMLDocument& document, const char* name, bool value);
XMLElement* InsertElement(XMLDocument& document, const char* name, double value);
XMLElement* InsertElement(XMLDocument& document, const char* name, float value);

XMLElement* AddSubNodeElement(XMLDocument& document, XMLElement* parent, const char* name);
XMLElement* AddSubNodeElement(XMLDocument& document, XMLElement* parent, const char* name, const char* value);
XMLElement* AddSubNodeElement(XMLDocument& document, XMLElement* parent, const char* name, int value);
XMLElement* AddSubNodeElement(XMLDocument& document, XMLElement* parent, const char* name, long value);
XMLElement* AddSubNodeElement(XMLDocument& document, XMLElement* parent, const char* name,
                              unsigned long value);
XMLElement* AddSubNodeElement(XMLDocument& document, XMLElement* parent, const char* name, bool value);
XMLElement* AddSubNodeElement(XMLDocument& document, XMLElement* parent, const char* name, double value);
XMLElement* AddSubNodeElement(XMLDocument& document, XMLElement* parent, const char* name, float value);
void AddSubNodeElement(XMLDocument& document, XMLElement* parent, const char* name, unsigned int value,
                       EnTextRadix radix);

std::string GetElementNodeDataString(XMLElement* element, const char* name, const std::string& defaultValue);
int GetElementNodeDataInt(XMLElement* element, const char* name, int defaultValue);
long GetElementNodeDataInt64_t(XMLElement* element, const char* name, long defaultValue);
unsigned long GetElementNodeDataUint64_t(XMLElement* element, const char* name, unsigned long defaultValue);
bool GetElementNodeDataBool(XMLElement* element, const char* name, bool defaultValue);
double GetElementNodeDataDouble(XMLElement* element, const char* name, double defaultValue);
float GetElementNodeDataFloat(XMLElement* element, const char* name, float defaultValue);
unsigned int GetElementNodeDataUnsigned(XMLElement* element, const char* name, unsigned int defaultValue,
                                        EnTextRadix radix);

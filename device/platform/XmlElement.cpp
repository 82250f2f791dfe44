#include "platform/XmlElement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kRadixTextSize = 64;

const char* radixFormat(EnTextRadix radix) {
    switch (radix) {
        case TEXT_RADIX_OCT:
            return "0%o";
        case TEXT_RADIX_DEC:
            return "%u";
        case TEXT_RADIX_HEX:
            return "0x%08X";
        default:
            return nullptr;
    }
}

XMLElement* appendTo(XMLDocument& document, tinyxml2::XMLNode* parent, const char* name) {
    if (parent == nullptr || name == nullptr) {
        return nullptr;
    }
    XMLElement* e = document.NewElement(name);
    return e != nullptr ? parent->InsertEndChild(e)->ToElement() : nullptr;
}

template <typename T>
XMLElement* withText(XMLElement* e, T value) {
    if (e != nullptr) {
        e->SetText(value);
    }
    return e;
}

const char* childText(XMLElement* element, const char* name) {
    if (element == nullptr || name == nullptr) {
        return nullptr;
    }
    XMLElement* child = element->FirstChildElement(name);
    return child != nullptr ? child->GetText() : nullptr;
}

}  // namespace

XMLElement* InsertElement(XMLDocument& d, const char* name) {
    return appendTo(d, &d, name);
}
XMLElement* InsertElement(XMLDocument& d, const char* name, const char* v) {
    return withText(InsertElement(d, name), v);
}
XMLElement* InsertElement(XMLDocument& d, const char* name, int v) {
    return withText(InsertElement(d, name), v);
}
XMLElement* InsertElement(XMLDocument& d, const char* name, unsigned int v) {
    return withText(InsertElement(d, name), v);
}
XMLElement* InsertElement(XMLDocument& d, const char* name, long v) {
    return withText(InsertElement(d, name), static_cast<int64_t>(v));
}
XMLElement* InsertElement(XMLDocument& d, const char* name, unsigned long v) {
    return withText(InsertElement(d, name), static_cast<uint64_t>(v));
}
XMLElement* InsertElement(XMLDocument& d, const char* name, bool v) {
    return withText(InsertElement(d, name), v);
}
XMLElement* InsertElement(XMLDocument& d, const char* name, double v) {
    return withText(InsertElement(d, name), v);
}
XMLElement* InsertElement(XMLDocument& d, const char* name, float v) {
    return withText(InsertElement(d, name), v);
}

XMLElement* AddSubNodeElement(XMLDocument& d, XMLElement* parent, const char* name) {
    return appendTo(d, parent, name);
}
XMLElement* AddSubNodeElement(XMLDocument& d, XMLElement* parent, const char* name, const char* v) {
    return withText(AddSubNodeElement(d, parent, name), v);
}
XMLElement* AddSubNodeElement(XMLDocument& d, XMLElement* parent, const char* name, int v) {
    return withText(AddSubNodeElement(d, parent, name), v);
}
XMLElement* AddSubNodeElement(XMLDocument& d, XMLElement* parent, const char* name, long v) {
    return withText(AddSubNodeElement(d, parent, name), static_cast<int64_t>(v));
}
XMLElement* AddSubNodeElement(XMLDocument& d, XMLElement* parent, const char* name, unsigned long v) {
    return withText(AddSubNodeElement(d, parent, name), static_cast<uint64_t>(v));
}
XMLElement* AddSubNodeElement(XMLDocument& d, XMLElement* parent, const char* name, bool v) {
    return withText(AddSubNodeElement(d, parent, name), v);
}
XMLElement* AddSubNodeElement(XMLDocument& d, XMLElement* parent, const char* name, double v) {
    return withText(AddSubNodeElement(d, parent, name), v);
}
XMLElement* AddSubNodeElement(XMLDocument& d, XMLElement* parent, const char* name, float v) {
    return withText(AddSubNodeElement(d, parent, name), v);
}

void AddSubNodeElement(XMLDocument& d, XMLElement* parent, const char* name, unsigned int value,
                       EnTextRadix radix) {
    char text[kRadixTextSize] = {0};
    if (const char* fmt = radixFormat(radix)) {
        std::snprintf(text, sizeof(text), fmt, value);
    }
    AddSubNodeElement(d, parent, name, static_cast<const char*>(text));
}

std::string GetElementNodeDataString(XMLElement* element, const char* name, const std::string& defaultValue) {
    const char* t = childText(element, name);
    return t != nullptr ? std::string(t) : defaultValue;
}

int GetElementNodeDataInt(XMLElement* element, const char* name, int defaultValue) {
    const char* t = childText(element, name);
    return t != nullptr ? std::atoi(t) : defaultValue;
}

long GetElementNodeDataInt64_t(XMLElement* element, const char* name, long defaultValue) {
    // Read as 64-bit text: a 32-bit conversion would cut the values these fields exist for.
    const char* t = childText(element, name);
    return t != nullptr ? static_cast<long>(std::strtoll(t, nullptr, 10)) : defaultValue;
}

unsigned long GetElementNodeDataUint64_t(XMLElement* element, const char* name, unsigned long defaultValue) {
    const char* t = childText(element, name);
    return t != nullptr ? static_cast<unsigned long>(std::strtoull(t, nullptr, 10)) : defaultValue;
}

bool GetElementNodeDataBool(XMLElement* element, const char* name, bool defaultValue) {
    const char* t = childText(element, name);
    return t != nullptr ? std::strcmp(t, "true") == 0 : defaultValue;
}

double GetElementNodeDataDouble(XMLElement* element, const char* name, double defaultValue) {
    const char* t = childText(element, name);
    return t != nullptr ? std::atof(t) : defaultValue;
}

float GetElementNodeDataFloat(XMLElement* element, const char* name, float defaultValue) {
    const char* t = childText(element, name);
    return t != nullptr ? static_cast<float>(std::atof(t)) : defaultValue;
}

unsigned int GetElementNodeDataUnsigned(XMLElement* element, const char* name, unsigned int defaultValue,
                                        EnTextRadix radix) {
    const char* fmt = radixFormat(radix);
    char text[kRadixTextSize] = {0};
    if (fmt != nullptr) {
        std::snprintf(text, sizeof(text), fmt, defaultValue);
    }
    const std::string value = GetElementNodeDataString(element, name, text);
    if (fmt == nullptr) {
        return defaultValue;
    }
    // The hexadecimal form reads the literal "0x" and at most eight digits.
    const char* readFmt = radix == TEXT_RADIX_HEX ? "0x%8X" : fmt;
    unsigned int result = defaultValue;
    if (std::sscanf(value.c_str(), readFmt, &result) != 1) {
        result = defaultValue;
    }
    return result;
}

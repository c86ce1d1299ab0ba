// A small owner of one libxml2 document and its root element, for the payloads sent to other clients.
#pragma once

#include <libxml/tree.h>

#include <string>

class CXmlWriter {
public:
    // A "1.0" document whose root element is rootName; either may be missing when libxml2 cannot allocate.
    explicit CXmlWriter(const char* rootName);
    virtual ~CXmlWriter();
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    xmlDocPtr GetDoc() const { return m_pDoc; }
    xmlNodePtr GetRoot() const { return m_pRoot; }

    // The serialised document; returns the size libxml2 reported. 0 and out untouched without a document or
    // without a buffer.
    int DumpToString(std::string& out);

private:
    xmlDocPtr m_pDoc = nullptr;
    xmlNodePtr m_pRoot = nullptr;
};

// value is read as XML text: entity references in it are resolved, so it must already be escaped.
void AddXmlChild(const std::string& name, const std::string& value, xmlNodePtr parent);

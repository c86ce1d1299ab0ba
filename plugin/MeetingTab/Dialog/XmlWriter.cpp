/*
 * Builds a small XML document in memory and turns it into text: the constructor makes the document
 * and its root, AddXmlChild hangs elements under a node, and DumpToString serialises the tree.
 */
#include "XmlWriter.h"

#include "XmlErrorLog.h"

CXmlWriter::CXmlWriter(const char* rootName) {
    m_pDoc = xmlNewDoc(BAD_CAST "1.0");
    m_pRoot = xmlNewNode(nullptr, BAD_CAST rootName);
    if (m_pDoc && m_pRoot) {
        xmlDocSetRootElement(m_pDoc, m_pRoot);
    } else if (m_pRoot) {
        // Without a document nobody would own the root.
        xmlFreeNode(m_pRoot);
        m_pRoot = nullptr;
    }
}

CXmlWriter::~CXmlWriter() {
    // Freeing the document also frees the attached root and its children, so m_pRoot needs no call
    // here.
    if (m_pDoc)
        xmlFreeDoc(m_pDoc);
}

int CXmlWriter::DumpToString(std::string& out) {
    if (!m_pDoc)
        return 0;
    xmlChar* buffer = nullptr;
    int size = 0;
    {
        CXmlErrorLog errors("payload");
        xmlDocDumpMemory(m_pDoc, &buffer, &size);
    }
    if (!buffer)
        return 0;
    out.assign(reinterpret_cast<const char*>(buffer));
    xmlFree(buffer);
    return size;
}

void AddXmlChild(const std::string& name, const std::string& value, xmlNodePtr parent) {
    CXmlErrorLog errors("payload");
    xmlNewChild(parent, nullptr, BAD_CAST name.c_str(), BAD_CAST value.c_str());
}

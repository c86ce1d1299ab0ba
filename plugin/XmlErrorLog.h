// libxml2 reports a parse or write error by printing it with the document text around it, and the documents the
// plug-in reads and writes carry meeting passwords and host keys. While a CXmlErrorLog lives, libxml2's errors on
// its thread go to the plug-in's log as the document's name, the line and the error code, never the text.
#pragma once

#include <libxml/xmlerror.h>

class CXmlErrorLog {
public:
    // document: what is read or written ("meeting list"), for the log line; a literal.
    explicit CXmlErrorLog(const char* document);
    ~CXmlErrorLog();
    CXmlErrorLog(const CXmlErrorLog&) = delete;
    CXmlErrorLog& operator=(const CXmlErrorLog&) = delete;

private:
    xmlStructuredErrorFunc m_previous;
    void* m_previousContext;
};

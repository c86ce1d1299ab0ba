/*
 * Swaps libxml2's structured error handler for a logging one during an object's life, then puts
 * the earlier handler and context back. Nested objects must therefore end in reverse order of
 * creation.
 */
#include "XmlErrorLog.h"

#include <libxml/globals.h>

#include <string>

#include "PluginLog.h"

namespace {

void LogXmlError(void* context, xmlErrorPtr error) {
    if (!error)
        return;
    const char* document = static_cast<const char*>(context);
    PLUGIN_LOG(error->level == XML_ERR_WARNING ? 2 : 1,
               std::string("XML error in ") + (document ? document : "document") + " at line " +
                   std::to_string(error->line) + ", code " + std::to_string(error->code));
}

}  // namespace

CXmlErrorLog::CXmlErrorLog(const char* document)
    : m_previous(xmlStructuredError), m_previousContext(xmlStructuredErrorContext) {
    // The name's pointer is kept, not copied, and LogXmlError only reads through it.
    xmlSetStructuredErrorFunc(const_cast<char*>(document), LogXmlError);
}

CXmlErrorLog::~CXmlErrorLog() { xmlSetStructuredErrorFunc(m_previousContext, m_previous); }

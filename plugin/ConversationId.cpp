// The conversation id a host toolbar event carries in its selection context.
#include <oleauto.h>

#include "BSTRUtils.h"
#include "KelvoSelectionContext.h"
#include "StringHelper.h"
#include "kelvoutils/StringUtils.h"

int GetIntegratedConversationId(const std::shared_ptr<KelvoSelectionContextStruct>& context) {
    if (!context)
        return -1;
    BSTR key = SysAllocString(u"IntegratedConversationId");
    BSTR value = key ? context->GetProperty(key) : nullptr;
    SysFreeString(key);
    if (!value)
        return -1;
    return kelvoutils::parseInt(pluginutils::BSTRUtils::toWideString(value), -1);
}

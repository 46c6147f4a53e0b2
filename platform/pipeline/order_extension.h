#pragma once
// The older order-extension interface of the commerce server: a component registers a callback
// by name, and the host calls it with an order (the order form dictionary) and an event code.
// Attributes are read and written through the six Ext_ calls on opaque order and item handles,
// which here are the pipeline's dictionaries; the order's items are the dictionaries of its
// "Items" list, and its errors go to its "_Purchase_Errors" list.
#include <cstdint>
#include <string>

#include "pipeline/pipeline.h"

using ExtCallback = int (*)(void* context, void* order, int event);

// The results of the calls: 0 success, else an error code.
int Ext_initComponent(const char* name, int reserved, ExtCallback callback, void* context);
// Copies the text value (truncated to size-1 bytes, always terminated); an attribute that is not
// there is an error and leaves the buffer an empty text.
int Ext_getAttr(void* object, const char* name, char* buffer, int size);
int Ext_getIntAttr(void* object, const char* name, std::int32_t* value);
int Ext_setAttr(void* object, const char* name, const char* text);
// Adds the text to the order's errors; severity and flags are kept for the host's own use.
int Ext_setError(void* order, const char* text, int severity, int flags);
int Ext_nthItem(void* order, void** item, int index);

namespace pipeline {

// The host's side: calls the component registered under the name. False when none is.
bool RunOrderExtension(const std::string& component, Dictionary& order, int event,
                       int* result = nullptr);
// Forgets every registered component.
void ResetOrderExtensions();

}  // namespace pipeline

#include "com/object_context.h"

namespace com {

namespace {
thread_local IObjectContext* t_context = nullptr;
}

IObjectContext* GetObjectContext() { return t_context; }
void SetObjectContext(IObjectContext* context) { t_context = context; }

}  // namespace com

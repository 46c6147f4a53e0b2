#pragma once
// The transaction server's object context: a component running inside a transaction tells it
// whether its work may be committed (SetComplete) or must be rolled back (SetAbort). The host
// installs the context of the calling thread; without one a component runs outside any
// transaction.
#include "com/com.h"

namespace com {

class IObjectContext {
  public:
    virtual ~IObjectContext() = default;
    virtual HRESULT SetComplete() = 0;
    virtual HRESULT SetAbort() = 0;
};

// The calling thread's context, or nullptr. The host keeps it alive while it is installed.
IObjectContext* GetObjectContext();
void SetObjectContext(IObjectContext* context);

}  // namespace com

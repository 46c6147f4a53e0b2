// Giving back the current station makes its transaction current again, a transaction-layer
// step.
#include "setup/workstation.h"
#include "transaction/transaction.h"

namespace orlen {

CWorkStation* CWorkStation::PopCurrent() {
    CWorkStation* station = nullptr;
    CTransaction* transaction = nullptr;
    if (PopCurrentState(&station, &transaction) && transaction != nullptr) {
        transaction->MakeCurrent();
    }
    lock.Unlock();
    return CurrentWorkStation();
}

}  // namespace orlen

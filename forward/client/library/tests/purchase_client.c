/* purchase_client STORE ACCOUNT EXPIRY AMOUNT: a point-of-sale program linked with the library.
 * It sends a version 25 purchase for the store and, on a second thread at the same time, a
 * predial, then prints what came back: the purchase's status and texts, the predial's status. */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "yvclnt32.h"

static const char* g_store;

static void* SendPredial(void* result) {
    PredialInfoV25 predial;
    predial.APIVersion = YV_API_VERSION;
    YVResetPredialInfo(&predial);
    snprintf(predial.StoreName, sizeof predial.StoreName, "%s", g_store);
    predial.SessionId = -1;
    *(int32_t*)result = YVPredial(&predial);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fputs("usage: purchase_client STORE ACCOUNT EXPIRY AMOUNT\n", stderr);
        return 2;
    }
    g_store = argv[1];
    ActivePurchaseInfoV25 purchase;
    purchase.APIVersion = YV_API_VERSION;
    YVResetActivePurchaseInfo(&purchase);
    snprintf(purchase.StoreName, sizeof purchase.StoreName, "%s", argv[1]);
    snprintf(purchase.AccountNumber, sizeof purchase.AccountNumber, "%s", argv[2]);
    snprintf(purchase.ExpirationDate, sizeof purchase.ExpirationDate, "%s", argv[3]);
    snprintf(purchase.PurchaseAmount, sizeof purchase.PurchaseAmount, "%s", argv[4]);
    purchase.SessionId = -1;

    int32_t predial_status = -1;
    pthread_t thread;
    if (pthread_create(&thread, NULL, SendPredial, &predial_status) != 0) return 1;
    const int32_t status = YVActivePurchase(&purchase);
    pthread_join(thread, NULL);

    char text[YV_STATUS_TEXT_SIZE];
    printf("status=%d\nmessage=%s\n", (int)status, YVGetReturnStatusMessage(status, text));
    printf(
        "ResponseCode=%s\nAuthorizationResponseMessage=%s\nApprovalCode=[%s]\nCardType=%s\n"
        "SequenceNumber=%s\npredial=%d\n",
        purchase.ResponseCode, purchase.AuthorizationResponseMessage, purchase.ApprovalCode,
        purchase.CardType, purchase.SequenceNumber, (int)predial_status);
    return 0;
}

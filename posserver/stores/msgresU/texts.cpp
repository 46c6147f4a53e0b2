// The string table of the suite's status texts.
#include <map>
#include <string>

namespace msgres {

std::map<unsigned, std::string> StatusTexts() {
    std::map<unsigned, std::string> t;
    const std::string internal =
        "The system is having internal difficulties and could not complete your request.  "
        "Please contact the merchant.  Thank you.";
    const std::string internal_protocol =
        "The system is having internal difficulties and could not complete your request. "
        "Please contact the merchant.  Thank you.";
    t[16000] = internal;
    t[16016] = internal;
    t[16017] = "The system is too busy to service your request.  Please try again later.";
    t[16018] =
        "Your order number was already used within the system.  This probably resulted from "
        "your having pushed pay twice.  Please go to the customer service area";
    t[16019] = "The card you entered is either invalid or not accepted by this merchant.";
    t[16020] = "The expiration date that you entered has already passed.";
    t[16032] = internal_protocol;
    t[16048] = internal_protocol;
    t[16049] = "Your Credit Card Has Been Declined.  Please Contact Your Bank.";
    t[16050] = "Your Credit Card Has Been Declined";
    for (unsigned base : {2000u, 4000u, 6000u, 8000u}) t[base] = " ";

    const char* pay_page[] = {
        "CGI variable missing - %1.", "API Error - Bad Value - %1.",
        "CGI variable missing -No Order Num Specified.", "API Error - Bad Value - proc.",
        "API Error - Bad Value - transaction.", "Bad Confirmation Query.", "Bad Acceptance Query.",
        "Execution of Confirmation Query Fail.", "Execution of Acceptance Query Fail.",
        "Confirmation did NOT succeed!", "Bad callback DLL.",
        "An error occurred in the paypage callback dll.",
        "An unknown error was returned by the paypage callback dll.",
        "Payment Module only accepts HTTP POST method",
        "Payment Transactions must be executed through SSL",
        "An error occured in the payment module MSC component - %1.", "Bad MSC component - %1.",
        "CGI variable missing - No Store specified."};
    static_assert(std::size(pay_page) == 18);
    for (unsigned i = 0; i < std::size(pay_page); ++i) t[2001 + i] = pay_page[i];

    for (unsigned i = 1; i <= 23; ++i) t[4000 + i] = "mTIL Internal Error (#P" + std::to_string(i) + ")";
    t[4013] = "mTIL Internal Error (#P13]";
    t[4014] = "Invalid Response Date (#P14)";
    t[4015] = "Invalid Response Time (#P15)";
    t[4016] = "Invalid Response Amount (#P16)";
    t[4017] = "Invalid Response Reference Number (#P17)";
    t[4019] = "Invalid Response Code (#P19)";
    t[4021] = "VKL Failed to Generate a Merchant Challenge String (#P21)";
    t[4022] = "Error trying to retrieve certificates (#P22)";
    t[4023] = "Certificate DER encode-decode error (#P23)";

    const char* gateway[] = {
        "Gateway - Credit Card declined and referred to the issuer",
        "Gateway - Merchant ID not accepted by the gateway", "Gateway - Credit Card declined",
        "Gateway - Host response error", "Gateway - Invalid Amount",
        "Gateway - Invalid Credit Card", "Gateway - Host response formatting error",
        "Gateway - File not found", "Gateway - Formatting error", "Gateway - Partial Response",
        "Gateway - Host function not supported", "Gateway - Security Error ",
        "Gateway - Issuer Error", "Gateway - Internal Error", "Gateway - MID error",
        "Gateway - TID Error", "Gateway - Sequence Number Error",
        "Gateway - Expiration Date Error", "Gateway - Issuer Error", "Gateway - Amount Size Error",
        "Gateway - Card Data Error", "Gateway - AVS Data Error", "Gateway - Response Error",
        "Gateway - Response Amount Error", "Gateway - Response Capture Token Error",
        "Gateway - Request Capture Token Error", "Gateway - Request Currency Type Error",
        "Gateway - RRPID Error", "Gateway - XID Error", "Gateway - Authorization Amount Error",
        "Gateway - Zip Code Error", "Gateway - Reference Num Error",
        "Gateway - AVS Result Code Error", "Gateway - Authorization Code Error",
        "Sequence Number Error", "Invalid Transaction.", "Re-Enter Transaction.", "Invalid MID.",
        "Invalid/Expired Date.", "Merchant Category Code Error",
        "Invalid Batch Record or Record not found.", "Bad or Invalid Terminal Totals.",
        "LID Error", "Unspecified Error.", "Brand not supported.", "Unknown BIN.",
        "Batch ID not available.", "Batch already open.", "Unknown Batch ID.", "Batch Mismatch.",
        "Totals out of balance.", "Unknown starting point.", "End of item detail.",
        "Unknown batch operation."};
    static_assert(std::size(gateway) == 54);
    for (unsigned i = 0; i < std::size(gateway); ++i) t[6001 + i] = gateway[i];

    const char* general[] = {
        "mTIL Locked", "Payment Instrument is not supported", "Transaction is not supported",
        "Transaction initialization error", "Reversal not allowed for transaction.",
        "Capture not allowed for transaction", "Amount Error.", "ADT Load Error",
        "CDT Load Error", "MCT Load Error", "ADT Write Error", "CDT Write Error",
        "MCT Write Error", "CDT Params Error", "Luhn Check Failed.", "Credit Card Not Supported",
        "Incorrect Credit Card Account Number length", "Credit Card has expired",
        "Invalid Month specified", "File Open Error", "File Close Error", "Batch Open Error",
        "Batch Close Error", "Batch Write Error", "Batch Read Error",
        "mTIL Batch Record not found", "mTIL Batch not present",
        "Invalid Record Number for mTIL batch", "Invalid Acquirer",
        "mTIL Internal Error (Invalid argument passed)", "mTIL Internal Error (Failure handled)",
        "Configuration Table not valid", "Memory Allocation failure",
        "Invalid Transaction amount", "Invalid Transaction reference number",
        "Invalid purchase order number", "Invalid Credit Card number", "Invalid Year specified",
        "Invalid Batch Number", "Invalid Response Time", "Invalid Terminal ID",
        "Invalid Merchant ID", "File Read Error", "End-of-File Error",
        "mTIL Internal buffer size too small", "mTIL Internal String truncated", "Database Busy",
        "Database Failure", "Duplicate Purchase", "Cannot connect to the database",
        "Registry Open Failure. Please make sure that the program has the appropriate permission "
        "to read the registry.",
        "Registry Query Failure", "Registry Key exists already.",
        "Registry key cannot be created.", "Registry key could not be changed.",
        "Unable to delete registry key.", "Protocol Object Failure.", "Database Syntax Error",
        "Failed to connect to mTIL OLE Automation Server", "Invalid Gateway Data",
        "mTIL Internal Error #1", "Capture Token not found.", "AVS is Not Applicable.",
        "AVS Error.", "AVS Zip Mismatch.", "AVS Timeout.", "AVS is Not Available.",
        "AVS Zip Match.", "AVS Result is Invalid.", "Invalid Encryption String",
        "Key Generation Failure.", "Certificate Failed Chain Validation.", "Key Mismatch.",
        "No Outstanding Certificate Request.", "Certificate or Key Not Found.",
        "Certificate or Key already loaded.", "VKL Failure.",
        "This step can be performed only at the server machine.",
        "Invalid Card, Card Entered is Not Supported.",
        "Invalid Admin User Name. Must be an NT user Account.", "Certificate Generation Failure.",
        "The Store Already Exists, Cannot be Created.", "File Write Error.", "File Not Found",
        "Invalid User, Access is Denied",
        "Web Server based Access Control has not been enabled on this program. For Security "
        "reasons please enable it.",
        "Please check if web server based Access Control has been enabled on this program. Or "
        "Invalid User.\n",
        "Acquirer Not Found.", "Card Not Found", "Merchant Not Found",
        "Invalid Merchant Information Manager State", "Mutex Create Error", "Mutex Abandoned.",
        "Mutex Timeout", "Unknown Mutex", "Other Error", "No Entries", "Void-Sale not allowed.",
        "Timed out waiting for CID(s) to get released.",
        "A Sample store cannot be used for Certificate Management", "Mat field overflow.",
        "Invalid mTIL Context", "This function is not available for development stores.",
        "The mTIL server could not generate the challenge for its exchange with the shopper's "
        "wallet.",
        "You need to obtain a digital signature certificate for this brand before you could "
        "apply for an encryption certificate. ",
        "This purchase order is a duplicate of another purchase order which already exists in "
        "the database.",
        "The Purchase Init trace record for this Purchase Request does not exist in the "
        "database. ",
        "The merchant challenge for this Purchase Request did not match the merchant challenge "
        "in the database. ",
        "This purchase request has already been processed.",
        "VKL did not return a PDU for this request.",
        "There is already an outstanding certificate request open for this brand and "
        "certificate type. Please either delete this certificate request or try to pick up the "
        "certificate from the 'Pickup Certificate' page",
        "An error code was returned by the Certification Authority. Please make sure you have "
        "supplied the correct data for this certificate request. ",
        "The thumbprint that you have entered does not match with this root certificate. The "
        "root certificate could not be saved in the database. Please type in the correct "
        "thumbprint and retry. ",
        "No row was found in the database for the XID specified in the PInq PDU.",
        "An error occurred in a VKL function that was trying to set a value in a response PDU.",
        "An error occurred in a VKL function that was trying to retrieve a value from an "
        "incoming request PDU.",
        "The cardholder identity of this Inquiry transaction is not the same as the identity of "
        "the original purchase request transaction being queried.",
        "The brandid in this Purchase Request transaction is not supported.",
        "You need to obtain Merchant certificates for this brand before you could request a "
        "Gateway certificate.",
        "The certificate received has Brand ID different from the Brand the certificate was "
        "requested for. Please contact the Certification Authority. ",
        "An Error occurred while setting a value on the MSCS orderForm.",
        "An error occurred while attempting to retrieve a value from the mscs orderform.",
        "A COM error occurred.",
        "An attempt to obtain an instance handle for the application failed.",
        "An error occurred while attempting to allocate a string.",
        "Purchase Order Information assoicated with the  purchase order number is not found.",
        "Certificate request I/O error", "Certificate request in progress",
        "Pending certificate request", "Certificate request rejected",
        "Failure setting request parameter in the VKL request object",
        "Failure getting a parameter from the VKL request object", "Auth RRPID not found",
        "Invalid capture token", "Recurring transaction has expired", "Mismatch in Auth PI data",
        "Mismatch in installment/recurring data", "Capture not supported for this transaction",
        "Recurring transaction occured too early", "Unknown Auth code",
        "Credit amount has exceeded the capture amount", "Group capture scheduler is busy",
        "Failed to create the group capture transaction scheduler thread",
        "Group capture scheduler thread not present",
        "Group capture transaction scheduler exit error",
        "Group capture transaction scheduler job is currently active",
        "Group capture transaction schedule job completed successfully",
        "Language not supported by the mTIL", "Failed to initialize the TID list",
        "TID allocation failure", "Failure to release the allocated TID",
        "An error occurred while using the payment transport; the suite's error object holds "
        "the details."};
    static_assert(std::size(general) == 152);
    for (unsigned i = 0; i < std::size(general); ++i) t[8001 + i] = general[i];
    return t;
}

}  // namespace msgres

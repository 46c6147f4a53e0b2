#include "shared/program_strings.h"

#include <map>

namespace orlen {

namespace {

const std::map<unsigned, std::string>& Table() {
    static const std::map<unsigned, std::string> table = {
        {kStrPluginExtension, ".PLG"},
        // The title of both programs and the name of their shared profile.
        {57344, "Orlenta"},
        // The amount and date fields of both programs.
        {kStrInvalidDate, "Invalid date format"},
        {kStrInvalidDollar, "Invalid dollar format"},
        {kStrNoAmount, "???"},
        // The batch list window of both programs, and its loading window's caption.
        {156, "Loading..."},
        {216, "Unable to load all batch items.  Please archive or delete old batches."},
        {605, "Do you really wish to delete the entire batch?"},
        {1810, "Status/Name"},
        {1811, "Date"},
        {1812, "Who"},
        {1813, "Batch"},
        {1814, "Pending"},
        {1815, "Amount"},
        {1816, "Submitted"},
        {1817, "Amount"},
        {1818, "Total"},
        {1819, "Amount"},
        {1820, "Settle"},
        {1824, "Settle Response"},
        {1910, "Total: "},
        {1911, "   Shown: "},
        // Script command names: opcode n is string 499 + n.
        {500, "Exit"},
        {501, "Flush"},
        {502, "Goto"},
        {503, "Pause"},
        {504, "Say"},
        {505, "MakePacket"},
        {506, "Exec"},
        {507, "See"},
        {508, "CharIf"},
        {509, "Message"},
        {510, "DummyAuth"},
        {511, "DummyMultAuth"},
        {512, "DummySettle"},
        {513, "Tag"},
        {514, "ForEachTransaction"},
        {515, "NumIf"},
        {516, "EndFor"},
        {517, "Calc"},
        {518, "ReceivePacket"},
        {519, "MultSee"},
        {520, "ParsePacket"},
        {521, "SendPacket"},
        {522, "SayItem"},
        {523, "SetNumeric"},
        {524, "AbortScript"},
        {525, "SetString"},
        {526, "StringIF"},
        {527, "CloseBatch"},
        {528, "AccumTransmitTotals"},
        {529, "DuplicateScan"},
        {530, "MultiTranWait"},
        {531, "MakeBlockedPacket"},
        {532, "ORGlobal"},
        {533, "ANDGlobal"},
        {534, "Move"},
        {535, "FileTransfer"},
        {536, "SerialReset"},
        {537, "TransactionScan"},
        {538, "StrStrIf"},
        {539, "ConCat"},
        {540, "AddWaitQueue"},
        {541, "SearchWaitQueue"},
        {542, "RemoveWaitQueue"},
        {543, "MoveLength"},
        {600, "BAT"},
        {601, ".TRX"},
        {606, "/Transact/"},
        {607, "BATCHES.BDI"},
        // A setup file cut short: its name, then these two, the kept copy's name between them.
        {609, " is damaged (a record in it is cut short), so the default settings are used: the "
              "workstations, merchant accounts and the port must be set up again.\n"},
        {610, "The damaged file is kept as "},
        {616, "This batch appears damaged. \n Please re-check the transactions for missing data."},
        // The hub log's line for a batch index that did not open, after the index's name.
        {630, " appears damaged: the batches it lists were not read."},
        {631, " could not be opened: the batches it lists were not read."},
        {622, "Too many transactions in this batch."},
        {967, "Export"},
        {968, "Exporting Record "},
        {914,
         "It is not advisable to add a transaction to a prior day's batch.  Do you wish to "
         "continue?"},
        {kStrPortOpenFailed, "Cannot open or access the serial port.  \n"},
        {kStrPortOpenAdvice,
         "Insure your configuration is setup OK, a modem is connected, and no other software is "
         "using the port."},
        {kStrPluginMissing,
         "Your network plugin is missing or damaged.\nInsure you have:\n Installed Orlenta "
         "correctly.\n Your network plugin is in the\n same folder with Orlenta.\n Orlenta is "
         "not on the desktop."},
        // Script errors: "Configuration Error - " and the texts of errors 2 to 8.
        // The diagnostics log's name and the labels of its entry kinds.
        {700, "$$DIAG.TXT"},
        {701, "OUT=> "},
        {702, "IN==> "},
        {703, "CMD=> "},
        {704, "AEin> "},
        {705, "AEot> "},
        {750, "Configuration Error - "},
        {751, "Undefined"},
        {752, "Can't find Goto Label"},
        {753, "Too many transmit errors."},
        {754, "Invalid item number."},
        {755, "Plug-in error - get a new version of Orlenta"},
        {756, "Un-supported function."},
        {757, "File Transfer failed"},
        // The block file transfer's progress.
        {781, "Holding for Start..."},
        {782, "Successful Start"},
        {783, "Sending Block #"},
        {784, "Network Host is cancelling transmission"},
        {785, "File transfer completed"},
        // Why a transaction failed its checks: entry n of list 402.
        {403, "Account number missing"},
        {404, "Account too short"},
        {405, "Account too long"},
        {406, "Account mis-keyed (chk digit)"},
        {407, "Expiration date incorrect"},
        {408, "Amount is missing"},
        {409, "Amount is too large"},
        {411, "Auth Code is missing"},
        {414, "Unsupported card type"},
        {415, "Invalid State"},
        {416, "Card type not honored"},
        {417, "Transaction type not allowed"},
        {418, "Debit/ATM must be magnetic stripe read (track 2)"},
        {420, "Network requires Invoice Number."},
        {421, "Description missing"},
        {422, "Zip must be 5 or 9 digits"},
        {423, "Amex requires ship to Zip"},
        {424, "Network requires Address Verification"},
        {425, "Customer Order required"},
        // The file transfer's progress.
        {781, "Holding for Start..."},
        // Transaction status names, status 0 to 8.
        {850, "Pending "},
        {851, "Approved"},
        {852, "Declined"},
        {853, "Call"},
        {854, "Error"},
        {855, "Voided"},
        {856, "Other"},
        {857, "Hold/Call"},
        {858, "? "},
        // Batch state names, state 0 to 5.
        {871, "None"},
        {872, "Pending"},
        {873, "Complete"},
        {874, "Settled"},
        {875, "Delete"},
        {876, "OK-Must Settle"},
        // Hub texts: entry n of list 1001.
        {1009, "Hub Log."},
        {1010, "<HUB READY> <HUB READY> <HUB READY> <HUB READY> <HUB READY>"},
        {1012, "Diagnostics started"},
        {1013, "Diagnostics stopped"},
        {1022, " opened"},
        {1023, " closed "},
        {1028, " re-opened"},
        {1027, "Unable to create or find Transactions Folder"},
        {1037, "Next automatic batch "},
        {1038, "close"},
        {1039, "settle"},
        {1040, " scheduled for "},
        {1041, "open failed."},
        {1014, "Hub shutdown"},
        {1015, "Connection aborted by administrator"},
        {1016, "Beginning close of all open batches"},
        {1017, "Ending close of all open batches"},
        {1018, "Beginning settlement of all open batches"},
        {1025, " settlement failed -- "},
        {1026, "Take corrective action with Orlenta*Client"},
        {1029, " settled"},
        {1030, " settlement started"},
        {1043, "Orlenta*Hub Statistics:"},
        {1044, "Total transactions."},
        {1045, "Total calls."},
        {1046, "Aborted or failed calls."},
        {1047, "Average call seconds."},
        {1048, "Average transactions per call."},
        {1049, "Maximum transactions per call."},
        {1050, "The following transaction failed because the Client disconnected:"},
        {1052, "Workstation "},
        {1053, " connected."},
        {1054, " disconnected."},
        {1055, " record too long."},
        // Hub errors: entry n of list 1121, logged and put into a failed transaction.
        {1123, "Hub is temporarily down"},
        {1124, "Cannot create new Transaction"},
        {1127, "This workstation or merchant is not defined to Hub"},
        {1128, "Cannot open batch"},
        {1129, "Hub settling - try later"},
        {1133, "Duplicate Transaction"},
        {1134, "Workstation transaction rejected due to Services or Card Types setup."},
        // Settlement texts: entry n of list 900.
        {900, "OK"},
        {901, "Settlement complete."},
        {902, "Settlement incomplete. Host says: "},
        // Hub status names: 1180 + status.
        {1181, "Idle"},
        {1182, "Authorizing "},
        {1183, "Suspended"},
        {1184, "Settling "},
        // The hub's windows and pages.
        {105, "The name specified is not unique.  Please choose another name."},
        {127, "Actual/confirming password does not match."},
        {130, "Setup"},
        {619, " is currently open and not settled. \n You must settle each batch prior to opening a "
              "new one."},
        {1020, "Stopping transaction processing"},
        {1021, "Resuming transaction processing"},
        {1042,
         "Close the workstation batch and insure Orlenta*Client is not running before deleting."},
        {1194, "There are workstations using this merchant account.  You can delete only if no "
               "workstations are using this merchant account."},
        {1195, "Are you sure you wish to delete this merchant account?  If it is deleted, all batch "
               "and workstation relationships will be removed even if it is re-added. "},
        {1196, "Are you sure you wish to delete this workstation?  If it is deleted, all batch "
               "relationships will be removed even if it is re-added. "},
        {1198, "Caution: modifying merchant bank identification numbers can result in unbalanced "
               "batches and settlement problems."},
        {32800, "Total Transactions\nTotal calls\nAborted or failed calls\nSeconds average call "
                "time\nAverage transactions per call\nMaximum transactions per call"},
        {32801, "Total transactions sent\nTotal transactions received\nAborted or failed\n\n\nMax "
                "transactions outstanding"},
    };
    return table;
}

}  // namespace

std::string ProgramString(unsigned id) {
    const auto& table = Table();
    const auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

}  // namespace orlen

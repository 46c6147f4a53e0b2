#pragma once
// The engine's whole state: every variable of the engine program is a member here, named as the
// routines that set it name it. A freshly constructed EngineGlobals is a just-loaded library:
// every whole number 0, every string empty, the string arrays present.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace zov {

using Str = std::string;  // byte string; a zero byte may occur inside

struct EngineGlobals {
    // Request entry and caller notification
    std::int32_t EngineBusy = 0;
    std::int32_t EngineInitialized = 0;
    std::atomic<std::int32_t> CancelRequested{0};  // written by Cancel from any thread
    std::int32_t NotifyMode = 0;
    std::uintptr_t NotifyTarget = 0;
    std::uintptr_t OwnerValue = 0;
    Str InitArguments;
    Str PortOverrideName;
    std::int32_t PortOverrideActive = 0;
    std::int32_t RequestRun = 0;

    // Runtime errors: the flag shared by the file and port routines, the pending I/O error text
    // that a failing statement formats before the fatal end, and the system error number that a
    // failed open left.
    std::int32_t RtErrorFlag = 0;
    Str PendingIoErrorText;
    std::int32_t RtLastErrorNumber = 0;
    Str RtMessageText;

    // Request, answer and run
    Str WorkString;
    Str AnswerText;
    Str ProgramChain;

    // Record extension (the record's second line)
    Str ExtensionValue1, ExtensionValue2, ExtensionValue3, ExtensionValue4, ExtensionValue5,
        ExtensionValue6;
    std::int32_t ExtensionValue3Length = 0;

    // Record fields and format settings 1 to 35 (element 0 unused)
    std::array<Str, 27> FieldValueArray;
    std::array<Str, 36> FormatSettings;

    // The string arrays that exist from load
    std::array<Str, 21> SessionLabels;
    std::array<Str, 21> FieldLabels;
    std::array<std::array<Str, 2>, 21> FieldCodes;
    std::array<Str, 4> PortSpecs;
    std::array<Str, 21> FieldWorkTable1, FieldWorkTable2;
    std::array<Str, 2> LineConnectTexts, LineNumberTexts;

    // Record line, field values and answer files. The set-file and start-up values among them
    // (DeviceType to IndustryFoodOrBar) are read here and filled by the configuration.
    std::int32_t DeviceType = 0;   // 4 keeps the record's binary field plain on the line
    std::int32_t NoWriteMode = 0;  // nonzero: WriteRecord writes no record to a file
    Str DataFileBase, DataFileLetters, SetBaseName, PathSeparator;
    std::array<std::int32_t, 12> SettleProcessorLetters{};  // character codes, per card-type slot
    std::int32_t ExchangeKind = 0, FormKindG = 0, IndustryFoodOrBar = 0;
    Str FieldCodeList;
    Str StoreValueText;  // the value StrStore2x2x13 mode -1 stores beside WorkString
    std::array<std::array<Str, 12>, 5> StrStore5x12Tables;
    std::array<std::array<std::array<Str, 12>, 2>, 3> StrStore3x2ATables, StrStore3x2BTables;
    std::array<std::int32_t, 12 * 3 * 2> IntStore3x4Cells{};
    std::array<std::array<std::int32_t, 2>, 100> IntTable100x2Cells{};
    std::array<std::array<std::array<Str, 13>, 2>, 2> StrStore2x2x13Lists;  // [pair][list][row]
    std::int32_t ScrollColumnOffset = 0, ScrollRowOffset = 0;      // offsets of the text views
    std::array<Str, 12> UnsavedCounterFiles, UnsavedCounterLines;  // per slot, until stored

    // Amounts, dates, account check and card tracks. TodayText to PurchaseCardLevel3 are read
    // here and filled by the start-up settings, the set file and the entry form.
    Str TodayText;
    std::int32_t ExpiryFieldIndex = -1, FormKindC = 0, FormKindD = 0, FormKindE = 0;
    std::array<std::int32_t, 12> AuthProcessorLetters{};  // character codes, per card-type slot
    std::int32_t ProcessorLetter1 = 0;                    // character code
    std::int32_t IndustryGasKind = 0, PurchaseCardLevel3 = 0;
    Str NormalizedAccount, CardTypeName, CardTypeCode, ProcessorLetter;
    std::int32_t AccountLength = 0, AccountFPrefix = 0, CheckDigitOk = 0, CardTypeSlot = 0,
                 PurchaseCardMatch = 0;
    std::int32_t CardSwiped = 0, Track1Present = 0, Track2Present = 0;
    Str CardholderName;
    std::int32_t KeyListIndexed = 0;
    std::array<std::int32_t, 16> KeyListRecordNumbers{};
    std::array<Str, 16> KeyListEntries;
    std::int32_t TranslateTablesRead = 0, TranslateFileNumber = 0;
    Str TranslateTableNonZero, TranslateTableZero;

    // Number strings and totals line. AmountPercent is read here and filled by the set file.
    std::int32_t AmountPercent = 0;  // the rate of StrPercentInt
    // Keyboard, timer, printer and screen. EntryScreenFlag, TrainingMode and AddendumResponseFlag
    // are read here and set by the entry form, the start-up settings and the settlement run.
    std::int32_t PendingKey = 0, KeyScriptPlay = 0, KeyScriptFile = 0;
    std::int32_t KeyScriptLineState = 0;  // 0 at the start of a script line, 1 inside one
    std::int32_t EntryScreenFlag = 0, TrainingMode = 0, AddendumResponseFlag = 0;
    std::int32_t PrinterFileNumber = 0, PrinterFailureCount = 0, PrinterRetryAnswer = 0;
    std::shared_ptr<struct PrinterSpool> PrinterSpoolJob;  // a spooler job in place of a file
    std::int32_t AlertToneOn = 0, ScrPenX = 0, ScrPenY = 0, ScrPenValue = 0;
    std::int32_t ScrGraphicsOff = 0, ScrPositionX = 0, ScrPositionY = 0, ScrForeground = 0,
                 ScrBackground = 0;
    std::array<Str, 9> ScrFieldTexts;
    std::array<std::array<std::int32_t, 3>, 9> ScrFieldSettings{};  // column, row, length
    std::intptr_t ScrSaveBlock1 = 0, ScrSaveBlock2 = 0;             // pool blocks, 0 until saved

    // Serial port
    struct ComDevice;  // the device behind a port handle (interface/serial_port.cpp)
    struct ComPortEntry {
        std::shared_ptr<ComDevice> Handle;  // null while closed; not open after a failed open
        Str DeviceName;                     // "COM" and a number
        std::int32_t CarrierFlag = 0;       // 1 or 0, the carrier state read last
        std::int32_t ByteWaiting = 0;       // 1 while LookAheadByte holds a byte read ahead
        char LookAheadByte = 0;
        std::int32_t RValue = 0;  // of the settings text the port was opened with
    };
    struct {
        std::int32_t ActivePort = 0;        // 0 to 16
        std::int32_t PreviousOpenPort = 0;  // the port of the last ComPortOpen
        std::array<ComPortEntry, 17> Ports;
    } ComPortState;
    // Numbered files, message texts, memory pool and file names. SystemKind to SwitchGPos,
    // AuxDeviceMode to DrawingFlag and the amount-field positions are read here and set by the
    // start-up settings, the set file, the entry form and the run.
    std::array<std::FILE*, 20> FileNumberTable{};  // element 0 unused; null while free
    std::array<std::int32_t, 20> FileSizeTable{};  // size at the open: the end-of-file mark
    Str LineReaderName, LineReaderSeparator, LineReaderBlock;
    std::int32_t LineReaderNumber = 0, LineReaderOpen = 0, LineReaderSepLength = 0,
                 LineReaderSearchPos = 0, LineReaderSepPos = 0, LineReaderBytesLeft = 0,
                 LineReaderFilePos = 0;
    Str FileDirPattern, FileDirEntries;  // entries each followed by a zero byte
    std::int32_t FileDirPosition = 0, RequestListingCount = 0;
    std::array<Str, 32> MemoryPool;              // pool blocks by handle - 1; empty while free
    std::array<std::int32_t, 851> MsgOffsets{};  // record offset plus 1; 0 for none
    std::intptr_t MsgBlock = 0, MenuBlock = 0, KeyedIndexBlock = 0, KeyedDataBlock = 0;
    std::int32_t MsgBlockSize = 0, MsgUsedBytes = 0, MenuUsedBytes = 0, MenuLoadEnded = 0,
                 KeyedUsedBytes = 0;
    std::array<std::array<std::int32_t, 19>, 13> MenuOffsets{}, MenuMessageNumbers{};
    Str AnswerKeys, KeyedIndexText, HelpFileName;
    Str ProgramDirectory, DataDirectory, StationRequestDirectory, SetBasePath, CommandText,
        SwitchChar;
    std::int32_t SystemKind = 0, TraceLevel = 0, SwitchGPos = 0;
    // Nothing sets MessagesOff or DrawingFlag yet: 0, messages are shown in the frame.
    std::int32_t AuxDeviceMode = 0, MenuSettleFlag = 0, MessagesOff = 0, DrawingFlag = 0;
    std::int32_t AmountFieldIndex = -1, SecondAmountFieldIndex = -1, ThirdAmountFieldIndex = -1;

    // Set file. Values of the merchant's set file by line, and the state of its loader. Letters
    // are character codes (0 for an empty field); ticks are 18.2 a second. No reader takes
    // IndustryU, IndustryDigit1, HostLinkCleo, HostLinkPrefixed, KeyboardField1Flag,
    // KeyboardField3Flag, HotKeyName, OptionsField3Flag, OptionsField4Mode or OptionsField10Flag:
    // the loader keeps them as the file gives them.
    // Line 1, format line:
    std::int32_t ProcessorLetter2 = 0, ProcessorLetter3 = 0, StationCount = 0, NetStationNames = 0;
    Str VersionLine;  // built by the start-up settings; the set file writes its last 8 characters
    // Line 2, merchant line (industry flags -1 or 0 unless noted):
    std::int32_t MerchantField7Mode = 0, MerchantField5Value = 0, MerchantField5Not8 = 0,
                 MerchantField11Flag = 0, MerchantField12Mode = 0, MerchantField14Value = 0,
                 MerchantField15Flag = 0, MerchantField17Flag = 0, SettleHour = 0;
    Str MerchantField19Text, InboundFileName, OutboundFileName;
    std::int32_t IndustryLodgingKind = 0;  // 1 hotel, 2 sundries
    std::int32_t IndustryMailOrder = 0, IndustryAutoRental = 0, IndustryAirline = 0,
                 IndustryTravel = 0, IndustryCommunications = 0, IndustryCruise = 0, IndustryU = 0,
                 IndustryDigit1 = 0, PurchaseCardMode = 0;
    // Card-type lines (lines 3 to 9 and 12 to 16):
    std::int32_t SplitProcessorFlag = 0, CardTableXXFlag = 0;
    // Line 10, communication line:
    std::int32_t HostLinkCleo = 0, HostLinkPrefixed = 0, HostPortSlot = 0, AuxPortSlot = 0,
                 CommField1Flag = 0, HostWaitTicks = 0, PromptWaitTicks = 0, PromptWaitTicks2 = 0;
    // Its fields 3 to 7 are the printers' values (PrinterSetting to PrinterKind, below).
    Str ModemInitString, AuxPortSpec;
    std::int32_t CommField8Flag = 0, CommField11Mode = 0;
    std::int32_t ScreenColor1 = 0, ScreenColor2 = 0, ScreenColor3 = 0, ScreenFillChar1 = 0,
                 ScreenFillChar2 = 0;
    // Line 11, keyboard line (and the answer file derived after it):
    std::int32_t KeyboardMode = 0;  // character code
    std::int32_t KeyboardField0Mode = 0, KeyboardField1Flag = 0, KeyboardField3Flag = 0;
    Str HotKeyName, HotKeyCode, AnswerFileName;
    std::array<std::int32_t, 3> FunctionKeyCodes{};  // modifier bits x 256 + scan code
    // Line 17, options line:
    Str OptionsField0Text;
    std::int32_t OptionsField1Mode = 0, OptionsField2Mode = 0, OptionsField3Flag = 0,
                 OptionsField4Mode = 0, OptionsField5Mode = 0, OptionsField6Mode = 0,
                 OptionsField9Flag = 0, OptionsField10Flag = 0, OptionsField11Value = 0,
                 OptionsField12Mode = 0;
    // The loader, and the start-up values it reads (set by the start-up settings):
    Str CurrentSetFileName, AltSetFileName, Slot5Text, Slot6TextA, Slot6TextB, Slot6TextC;
    std::int32_t CompanionFileRead = 0;  // -1 once companion file -515 was read; never cleared
    std::int32_t AuxDeviceActive = 0, HostModeFlag = 0;
    std::int32_t CurrentProcessorCode = 0;  // character code
    Str StationId, RequestDirectory;
    std::int32_t StationMode = 0, MasterMode = 0, SwitchBPos = 0, SwitchCAbsent = 0,
                 KeystrokeFile = 0;

    // Start-up settings, training modes and the main program's run state
    std::int32_t FileNameHold = 0;
    Str SavedInboundFileName, SavedOutboundFileName;  // names in force when a mode was entered
    Str SetBasePath2, Msg440Head, YesLetter, NoLetter, ProgramDateCode;
    std::int32_t SwitchIAbsent = 0, KeystrokeReplay = 0, MemoryPoolProbe = 0;
    std::int32_t ScreenLeftColumn = 0, ScreenTopRow = 0;
    Str FieldSeparatorText, ExtensionSep, BarText, TildeText, CommaText, SpaceText, PointZeros,
        CarriageReturn, ColonText;
    std::int32_t HostModeFlag2 = 0, ChainProgramCode = 0, ChainSubCode = 0, MenuChoice = 0;
    Str CardTypeFileName;  // the shared file-name variable
    std::int32_t MainArgCount = 0;
    Str MainArgText;

    // Host session and communication trace. HostSessionBlock is filled by the host-message code
    // before HostSessionRun and read back after it; the line tables are LineNumberTexts and
    // LineConnectTexts. TraceBaseName is the path in front of "DBG"/"DBO" (empty: the program
    // directory and "ZQCOM"); LoginScriptKey opens scrambled login-script commands.
    struct {
        std::int32_t Kind = 0;
        Str RequestText;  // in: the request; out: the answer
        // Nothing fills AnswerWait, RedialLimit, ShowFlag, GreetingFlag, SecondBatchFlag and
        // ModemCommand yet: 0 and empty, the session's defaults.
        std::int32_t RequestLength = 0, AnswerWait = 0, ResultCode = 0, PortNumber = 0,
                     RedialLimit = 0, CollectAnswers = 0, CaptureFlag = 0, SecondCaptureFlag = 0,
                     VariantFlag = 0, ShowFlag = 0, GreetingFlag = 0, BatchMode = 0,
                     SecondHostLetter = 0, SecondBatchFlag = 0;
        Str HostCode, TransactionCode, ModemCommand, ParityText;
        std::array<std::int32_t, 2> LineBaudRates{};
        std::array<Str, 17> PortSettings;  // by port number, the serial layer's settings text
        std::int32_t LineUp = 0, PortOpen = 0, ExchangeMark = 0;  // out
    } HostSessionBlock;
    // Nothing sets TraceBaseName or StatusShowFlag yet: the default trace name, status lines
    // shown only with the entry screen.
    Str TraceBaseName;
    std::int32_t LoginScriptKey = 5417, StatusShowFlag = 0;
    std::shared_ptr<struct TraceModuleState> TraceModule;              // created on first use
    std::shared_ptr<struct HostSessionModuleState> HostSessionModule;  // created on first use

    // Menus, entry form, code lookup, prepared entry lines and station request files. The menu
    // loader's signatures, block state and file name last from build to build; FieldCodes[i][1]
    // is the field's mark. Role indices are -1 when the form has no such field.
    Str Slot6TextD, MenuProcessorSignature, MenuAuthSignature, MenuSettleSignature,
        MenuDefinitionFileName;
    std::int32_t MenuBlockState = 0;  // -1 selected, 1 codes only, 0 ignored
    std::array<std::int32_t, 21> FieldTypes{}, FieldMinLengths{}, FieldMaxLengths{},
        FieldEditable{}, FieldRows{};
    std::int32_t FormMenu = 0, FormItem = 0, FormKind = 0, FormLetter = 0, CopyFormFlag = 0,
                 FormFieldTotal = 0, FieldCount = 0, FirstEntryField = 0, EntryStartField = 0;
    Str FormTitle;
    // The fields of each role (the address fields ZIP and street among them): none until a form
    // names them.
    std::int32_t AccountFieldIndex = -1, ResponseFieldIndex = -1, RoleFieldIndexC = -1,
                 PromptFieldIndex = -1;
    std::int32_t RoleFieldIndexA = -1, RoleFieldIndexB = -1;
    std::int32_t TxnCodeNumber = 0, ReplyStatusWord = 0;
    Str TxnCodeMessageText;              // the last message-166 text shown
    Str PreparedEntryFile;               // the chosen Ctrl-X file; empty: none
    std::int32_t PreparedEntryLine = 0;  // lines taken; the next is this + 1
    Str StationRequestLookAhead;         // a valid request file found after the last handed out

    // Shared services of the host-facing code: transfer blocks, report printer, table lookup,
    // prompts, saved request fields and the resident-interface hooks.
    Str BlockCheckText, BlockHeaderText;  // check value and start byte of the last upload block
    // The report printer and the printer kind come from the set file's communication line;
    // ReportToPrinter is set by the listing that prints. Nothing sets PadMode, ScreenStyle or
    // TextColour yet: padded blocks, the plain frame, colour 0.
    std::int32_t PadMode = 0;  // nonzero: checksum-mode blocks are not padded
    Str PrinterSetting;        // printer name, optionally a blank and a line width
    std::int32_t PrinterKind = 0, ReportToPrinter = 0, ScreenStyle = 0, TextColour = 0;
    Str TableCodeList, TableLookupCache;  // message 505 as the cache saw it; the cached entries
    std::int32_t CurrentField = 0;
    Str HostTxnCode;
    std::int32_t SelectionLineRow = 0;  // frame row of the request-type line, 0 until first drawn
    std::array<Str, 12> SavedTxnFields;
    Str SavedTxnCodeList;
    // Nothing sets ResidentInterrupt or ResidentStartValue yet: 0, no resident interface.
    std::int32_t ResidentInterrupt = 0, ResidentHookValue = 0, ResidentSubFunction = 0,
                 ResidentHookLevel = 0, ResidentStartValue = 0, TrapFlag = 0,
                 PendingCommandCode = 0;

    // Request dispatch, request-file pickup and idle loop. The set-file options among them
    // (PollOption to ReloadOption) are read here; no set-file field fills them, they keep 0. The
    // host-session option is the options line's OptionsField5Mode.
    // Nothing sets MenuRunFlag (-1 while a menu choice 1 to 8 runs) or PreviousRecordFields
    // yet: 0 and empty, no menu choice runs and no field repeats the last record's.
    std::int32_t ApprovedFlag = 0, SecondApprovalFlag = 0, MenuRunFlag = 0, CardRangeFlag = 0;
    Str RejectText, RequestPath, BatchNumberText;
    std::int32_t RejectTextLen = 0, MoreLines = 0, PendingContextCount = 0;
    std::array<Str, 21> PreviousRecordFields;
    std::int32_t PollOption = 0, IdleTimeSetting = 0, HoldRecordsOption = 0, EndOfRequestOption = 0,
                 ReceiptTextOption = 0, ReloadOption = 0;
    std::shared_ptr<struct DispatchModuleState> DispatchModule;  // created on first use
    std::shared_ptr<struct IdleModuleState> IdleModule;          // created on first use
    std::shared_ptr<struct FieldContextState> FieldContextModule;  // created on first use
    std::shared_ptr<struct DataFileRunState> DataFileRunModule;    // created on first use

    // Sequence numbers, message log, transaction snapshots and pending-answer queue.
    // QueuedRecordCount is raised and lowered by the routines that queue records for the host;
    // FileDirectory (the program directory and the set's base name) and LogFilePrefix (the
    // program directory) are set by the start-up settings; CurrentAnswerFile by the
    // request-file routines, which do not set it yet: empty, no answer file kept.
    std::int32_t QueuedRecordCount = 0;
    Str FileDirectory, LogFilePrefix, CurrentAnswerFile;
    std::shared_ptr<struct TransactionSaveQueueState> SaveQueueModule;  // created on first use

    // Stored transactions: the place of the last edit code in "CE CF CV CW" (0 for none), the
    // entry step's backup copy of the request fields and the copy of the record last compared,
    // the date range of the monthly walk (sortable keys) with its month limit and the time of
    // the record matched last, and the amount below which processor "L" matches a "G1" record.
    std::int32_t EditCodeNumber = 0, MonthLimit = 0;
    std::array<Str, 21> FieldBackupCopy, RecordCopyFields;
    // Nothing sets MatchLimitAmount or SequenceNumberText yet: empty, no limit, no number.
    Str RangeStartKey, RangeEndKey, MatchedRecordTime, MatchLimitAmount;
    Str SequenceNumberText;  // the sequence number produced last, for the industry addendum

    // Host replies and host-slot settings: parameter download, fixed fields, processor P and g
    // messages, locally composed replies, settings writer. Set by the settlement run, the set
    // file and the option listing; read by the host-facing routines.
    Str SettlementHeaderText;          // header of the current settlement message
    std::int32_t SettlementPhase = 0;  // 0 outside the settlement run, -1 or 2 inside
    // Nothing sets KeyedIndicatorSwitch or BatchRequest yet: 0, the plain forms. The settings
    // writer writes back the merchant line's MerchantField7Mode and MerchantField15Flag.
    std::int32_t KeyedIndicatorSwitch = 0, StepChainFlag = 0, BatchRequest = 0;
    std::shared_ptr<struct ProcessorPState> ProcessorPModule;            // created on first use

    // Host file transfer: the message the host-exchange step sends next and its session kind,
    // the line state it brings back, the done flag of a finished transfer, and the transfer
    // step's own state between its chain steps.
    Str SendText;
    std::int32_t OutgoingLength = 0, MessageKind = 0, SessionLineState = 0, TransferDoneFlag = 0;
    std::shared_ptr<struct FileTransferModuleState> FileTransferModule;  // created on first use

    // Display, and the state the host-facing routines share. Frame geometry and colours are read
    // by the display routines (ScreenTopRow and ScreenLeftColumn live with the start-up
    // settings); the title shows once per library load. The shared values below are set by the
    // set file, the option listing, the batch-file steps and the reply routines.
    // Nothing sets FrameColour, CustomColours, CustomFrame, FrameFillChar, StatusTitle,
    // AmountPrefixText, ArchiveCaSwitch, ComposeSwitchP, MessagesSuppressed,
    // PadFieldEntry, PinPadAtRest, ReplyAsReceivedSwitch, ScrambleArchiveSwitch,
    // SignatureLinesOff, StationKindLetter, StepChainFlagB or UpdateKind yet:
    // 0 and empty, each option off.
    std::int32_t MessageRow = 0, FrameColour = 0, CustomColours = 0, CustomFrame = 0,
                 FrameFillChar = 0;  // character code
    Str StatusTitle;
    std::int32_t StatusTitleShown = 0, ClockColumn = 0;
    Str AmountPrefixText, InstallPrefix, InterfaceStationText, MonthSuffix, ReplayAmountLimit,
        StoredAnswerFile;
    std::int32_t ArchiveCaSwitch = 0, CardHasHost = 0, ComposeSwitchP = 0,
                 FirstOptionalFieldIndex = 0, HostApproved = 0, InboundResponseMode = 0,
                 MessagesSuppressed = 0, ModeLetter = 0, SavedModeLetter = 0, PadFieldEntry = 0,
                 PinPadArmed = 0, PinPadAtRest = 0, ReceiptCopies = 0, ReceiptStyle = 0,
                 ReplyAsReceivedSwitch = 0, ScrambleArchiveSwitch = 0,
                 SignatureLinesOff = 0, StationKindLetter = 0, StepChainFlagB = 0, UpdateKind = 0;
    // The batch-file run (one run's life).
    Str BatchInputName, BatchListFile, BatchListFile2, BatchRequestCode, BatchStepText,
        BatchWorkFile;
    std::int32_t BatchCloseKind = 0, BatchCompareFile = 0, BatchFileStatus = 0, BatchInputFile = 0,
                 BatchOutputFile = 0, BatchOutputKind = 0, BatchRecordCounter = 0,
                 BatchSetupLetterRun = 0, FixedRecordInput = 0, FixedRecordLength = 0,
                 HandOverRun = 0, ImmediateFlag = 0, InstallmentRun = 0, RecordOutcome = 0,
                 ReplayRun = 0, RequestFileRun = 0, SingleRecordRun = 0, StepNumber = 0,
                 TotalsRun = 0;
    std::array<std::int32_t, 21> FixedFieldWidths{};  // [0] the count, then the widths
    // Entry step, card capture and field checks: the capture's tracks and tick mark, the work
    // globals of the entry step and the copies of its six state variables. DateOrder is format
    // setting 30 as a number, taken by the set file's load and again by every entry step: -2
    // swaps the halves of a request's expiry, any negative value those of the form's expiry.
    Str Track1Text, Track2Text, CardTypeSuffix, CaptureStartTick, EntryKeyUpper;
    std::int32_t EntryMessage = 0, CardStepFlag = 0, ExpiryRequiredFlag = 0, DateOrder = 0,
                 ExpiryShownMMYY = 0, AltEntryFlag = 0, EntryCursor = 0, EntryHighestField = 0,
                 EntryKeyCode = 0, EntryScanCode = 0, ChecksPending = 0, HelpSuppressed = 0,
                 HelpShownFlag = 0, DeviceInputFlag = 0, RestartLimit = 0;

    // Settlement batch file, capture list and chain step A. The batch totals are cents texts;
    // BatchProcessorCode (a character code) is set by the settlement run for the slot it settles;
    // until that run exists it is 0, no processor.
    std::int32_t BatchOpen = 0, BatchSalesCount = 0, BatchCreditsCount = 0, FileBatchCount = 0,
                 FileTxnCount = 0, BatchProcessorCode = 0;
    Str BatchSalesTotal, BatchCreditsTotal, FileNetTotal, BatchSetFileName;
    Str CaptureHostLine, CaptureKeyText, CaptureAccount, CaptureAmountText, CaptureFileLetter;
    std::int32_t CapturePrefixLength = 0, CaptureKeyFieldIndex = 0, CaptureListEnded = 0,
                 ListProcessorCode = 0;
    Str ChainAKeptValue;
    // Entry screen, help lines and transaction entry step: the screen's current row, the
    // form's VAT field (-1 when absent), the entry screen's layout flag (full-height frame).
    // Nothing sets EntryScreenLayoutFlag, ListProcessorCode or the composition's switches and
    // host field text below yet: 0 and empty, the short frame and plain messages.
    std::int32_t ScreenRow = 0, VatFieldIndex = 0, EntryScreenLayoutFlag = 0;
    // Host message composition: the message log switch, the switches of the session record
    // (1K blocks, answers queued for the host), the request's host field text, and the step's
    // own state between its send and reply halves. The PIN pad's port is AuxPortSlot.
    std::int32_t MessageLogOption = 0, OneKBlockSwitch = 0, ReplyQueueSwitch = 0;
    Str HostFieldText;
    std::shared_ptr<struct ComposeModuleState> ComposeModule;  // created on first use
    // Request dispatch: the set file's "H" option (an "H" entry mode for "VI" cards of lodging and
    // rental merchants) and the flag that keeps the second and third fleet prompt-letter groups
    // unwritten.
    // Nothing sets either yet: 0, no "H" mode and the groups written.
    std::int32_t SetFileHOption = 0, DevicePromptFlag = 0;
    // Transaction completion: -1 while the auxiliary device's port is open (the preparation
    // pass refuses a device form when it stays 0), and the number of the edit file opened for the
    // "ET" requests of the request-file path (0 when none is open). Nothing opens the device's
    // port yet, so DeviceBusyFlag stays 0.
    std::int32_t DeviceBusyFlag = 0, RequestEditFile = 0;
    // Field entry: options of the form in force that the entry step reads: F10 completes with
    // action 7, the form ends into the chained card step, or never does (no set-file field: 0).
    std::int32_t CompleteAltOption = 0, FormCardStepOption = 0, FormNoChainOption = 0;
    // Menu runner: the station's menu options (no set-file field fills them: 0), the echo flag
    // that Control-E switches, and the runner's own state.
    std::int32_t MenuPasswordOption = 0, MenuAutoEntryOption = 0, MenuAutoTypingOption = 0,
                 MenuMainEscBarred = 0, EchoFlag = 0;
    std::shared_ptr<struct MenuRunnerState> MenuRunnerModule;  // created on first use
    // Automatic settlement check: -1 once a settlement is found due, 1 after the clerk was told,
    // 0 otherwise (it lives for the library's life). The month-end deletion of an old monthly
    // file reads the merchant line's field 5 (MerchantField5Value).
    std::int32_t AutoSettleState = 0;

    // Merchant rotation: the merchant being worked, the set file to go back to (empty while no
    // rotation is under way) and the clock hour + 1 of the last completed walk.
    Str ScheduledMerchant, HomeSetFileText;
    std::int32_t RotationHour = 0;

    // Host replies as the clerk sees them: the capture check's "W" option, the receipt printer
    // (a device name, optionally a margin and a count of top lines), the debit fee and the field
    // lines of the receipt, and the display switches of the message step. The receipt printer
    // comes from the set file's communication line (with ReceiptStyle and ReceiptCopies); no
    // set-file field fills the others, they keep their load values.
    std::int32_t OptionWFlag = 0, FieldLinesSwitch = 0, DisplaySwitchA = 0, DisplaySwitchB = 0,
                 DisplaySwitchC = 0;
    Str ReceiptPrinterSetting, DebitFeeSetting;
    // Completion step (program "2"): the request modes it keeps (batch mode -1 on, the module
    // result of "SD", the multi-user request processing of "M0", the "HB" and batch-close marks,
    // the alert flags of "UX"), the screen bookkeeping that only screen output reads, and the
    // set-file options it tests that no set-file field fills, which keep 0 (the link,
    // receipt-print, copy and reply-format options are OptionsField5Mode, CommField8Flag,
    // ReceiptCopies and MerchantField7Mode). ScreenModeLetter is a character code; FloorAmount whole cents.
    // BatchDataFileName is the data file that an approved record is appended to; ReceiptLine the
    // approval line of the receipt; UnplacedWorkFile the work file that this request's
    // stored-transaction update wrote and did not put in place itself (empty: none).
    std::int32_t BatchModeFlag = 0, ModuleResultFlag = 0, MultiUserFlag = 0, HbFlag = 0,
                 BatchCloseFlag = 0, AlertFlags = 0, DisplayActive = 0, MessageLineCounter = 0,
                 ScreenModeLetter = 0, SavedScreenModeLetter = 0, SettlementProcessorLetter = 0;
    std::int32_t HostCaptureOption = 0, PauseOption = 0, AnswerDisplayOption = 0,
                 AlternateFileOption = 0, ExtraLinesOption = 0, ZipCheckOption = 0,
                 QueryNumberOption = 0;
    Str FloorAmount, QueryTextOption, LocationText, AltRecordFileName, BatchDataFileName,
        ReceiptLine, UnplacedWorkFile;
    std::shared_ptr<struct CompletionModuleState> CompletionModule;  // created on first use
    // Status text listing, kept between its start, continue and finish calls: pages started,
    // the last row of a page, the width of a piece, the 1-based position of the next piece and
    // the status of the last printer write (0 written).
    std::int32_t StatusListPages = 0, StatusListPageLength = 0, StatusListLineWidth = 0,
                 StatusListPosition = 0, StatusListPrinterStatus = 0;
    // Processor message builder: the industry mode flag (0, -1 or 1), the debit processor's
    // surcharge in cents ("" when zero), the host message step's two batch-send flags and the set
    // file's marker letter, kept here until the routines that set them exist; the layout's tip and
    // cash-back field numbers (-1 when absent), settled with the other roles by the entry form;
    // and the builder's overflow mark (-1: an amount did not fit its width, nothing may be sent).
    std::int32_t IndustryModeFlag = 0;
    Str DebitSurcharge;
    std::int32_t BatchSendFlag1 = 0, BatchSendFlag2 = 0;
    Str MarkerLetter;
    std::int32_t TipFieldIndex = -1, CashBackFieldIndex = -1, FieldOverflowMark = 0;
    // The reply text the slot's sequence file keeps beside the item sequence number, as the host
    // message step read it last, and the flag of a card-reader exchange during the request; both
    // wait for the routines that set them.
    Str KeptReplyText;
    std::int32_t CardReaderFlag = 0;
    // Customer devices: the PIN pad's working key, the ticks a PIN-pad wait may last before it
    // counts as cancelled, the card's VAT flag (0: the card takes no VAT; no source sets it yet),
    // the poll interval of the interface-file exchange (at least 182 ticks are waited), and the
    // state the PIN-pad link and the customer device keep between calls. No set-file field gives
    // either time: the PIN-pad wait is a minute, the poll the least.
    Str PinPadKey;
    std::int32_t PinPadWaitTicks = 1092, CardVatFlag = -1, InterfaceWaitTicks = 0;
    std::shared_ptr<struct DeviceModuleState> DeviceModule;  // created on first use
    // Batch review and the stored-answer walk: the listing's tables between its calls (until the
    // reset or the end of the next call clears them), and whether the last batch close took the
    // whole batch (-1) or left records for the next one (0).
    std::shared_ptr<struct BatchListingState> BatchListingModule;  // created on first use
    std::int32_t ReviewFlag = 0;
    // The stored-answer walk's open file and the records it holds between its calls.
    std::shared_ptr<struct StoredAnswerWalkState> StoredAnswerWalkModule;  // created on first use
    // Processor "Q" reports, the settings download and the batch transfer: whether the host
    // session answered at the last exchange (set by the host-message step from the session's
    // line mark), the marks a transfer leaves (-1 when it ended "OK", -1 once its last line was
    // read), the key of the stored merchant a report asks for, the code text of the current menu
    // item (nothing sets it yet: empty), and the three routines' own state.
    std::int32_t HostLinkUp = 0, ExchangeFlag = 0, LastExchangeFlag = 0;
    Str StoredMerchantKey, SlotCode;
    // Values that no trace, log or status line may show (the fleet-card value "cmv" as entered
    // and as scrambled): every trace line has them starred out.
    std::array<Str, 2> TraceHiddenTexts;
    std::shared_ptr<struct SpecialFieldsState> SpecialFieldsModule;        // created on first use
    std::shared_ptr<struct SettingsDownloadState> SettingsDownloadModule;  // created on first use
    std::shared_ptr<struct BatchTransferState> BatchTransferModule;        // created on first use
    // Settlement run: the run's own state between its chain steps, and the batch review's mark of
    // the last batch close: -1 the whole batch was taken, 0 records were left for another pass.
    std::shared_ptr<struct SettleModuleState> SettleModule;  // created on first use
    // Host message step: its variables between calls (created on first use); the request code
    // of the previous request; the flags of the set file and the entry that the step reads and no
    // set-file field fills yet (the pending-records flag, the message-28 answer, the field-14
    // flag).
    std::shared_ptr<struct HostMessageModuleState> HostMessageModule;
    Str LastRequestCode;
    std::int32_t PendingRecordsFlag = 0, PinPadAnswerFlag = 0,
                 Field14Flag = 0;
    // The batch-file run's state between the entries of program "T".
    std::shared_ptr<struct BatchStepsState> BatchStepsModule;  // created on first use
    // The inbound conversation's state between the entries of program "I".
    std::shared_ptr<struct InboundStepsState> InboundStepsModule;  // created on first use
    // Batch scan: the whole-unit amount that the extra copy of an approved record carries in
    // place of its amount (taken by request dispatch; 0 when it cleared it).
    std::int32_t RecordWholeAmount = 0;
    // Host message: layout roles that no field code settles yet (-1, not in the layout): the
    // additional date field, the second reference field and the entry field that a request must
    // fill; and the entry flag that asks for that field outside a library request.
    std::int32_t AdditionalDateFieldIndex = -1, SecondReferenceFieldIndex = -1,
                 RequiredEntryFieldIndex = -1, RequiredEntryFlag = 0;
    // Review speed: a count that every change of the message texts steps (a store or a load), so
    // that what was worked out from them can tell it is still good; the classification's memo of
    // the replies it has decided.
    std::uint64_t MessageGeneration = 0;
    std::shared_ptr<struct ClassifyMemoState> ClassifyMemoModule;  // created on first use
    // Settlement builder speed: the entry-form memo whose form the form tables hold (its id, 0
    // for none) and the form-table count when it put it there.
    std::uint64_t FormTablesHolder = 0, FormTablesHolderStamp = 0;
    // Communication trace: whether its state is at rest (no trace file open, no write under way,
    // the last write a status line without hold). Kept by every write of that state in the trace,
    // so that asking whether a status line would show reads no more than this and two globals.
    bool TraceAtRest = false;
    // Stored-answer walk speed: a count that every change of the tables a record's checks read
    // and that no record brings steps (the set file's string, slot and code tables, the format
    // settings, the processor letters of the slots, the key-list index, the message, menu and
    // keyed-store blocks, the separator texts), so that what was worked out from them can tell
    // it is still good. Written only through WalkTablesChanged().
    std::uint64_t WalkTablesCount = 0;
    // Settlement restore speed: the entry-form memo whose form a restore put off copying into the
    // form tables (null for none), and the switch that makes every restore copy at once (tests).
    struct EntryFormMemo* FormTablesHeld = nullptr;
    bool FormTablesHoldOff = false;
};

namespace detail {
// Set once the instance exists; read inline on every access, which is most of the engine's work.
extern std::atomic<EngineGlobals*> engineGlobalsInstance;
EngineGlobals& CreateEngineGlobals();
}  // namespace detail

// The process's one instance, used by the exports.
inline EngineGlobals& G() {
    EngineGlobals* g = detail::engineGlobalsInstance.load(std::memory_order_acquire);
    return g != nullptr ? *g : detail::CreateEngineGlobals();
}

// Replaces the instance with a fresh one, as a newly loaded library has (tests).
void ResetEngineGlobals();

// Steps WalkTablesCount: called by every writer of the tables it covers.
inline void WalkTablesChanged() { ++G().WalkTablesCount; }

// FileDirectory without its directory: the set's base name, whose leading characters name the
// log, the code-table files and the station.
Str FileDirectoryBase();

}  // namespace zov

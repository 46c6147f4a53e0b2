#pragma once
// One call on a line to a processor network: the buffers, counters, call values and registers
// that a network plug-in script works with, bound for one agency run to a workstation, an
// agency, a batch and a transaction.
//
// The base class has no line: its line operations do nothing, so an engine without a host
// program runs scripts that only compute. A host program derives its serial line from it and
// overrides every operation from Open to IsOpen (and the destructor).
//
// A connection is used by the thread that runs its agency run; only its presence in the
// "Connect" list is shared, under that list's lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/buffers.h"
#include "base/ptr_queue.h"
#include "base/queue.h"
#include "base/types.h"
#include "packet/call_values.h"
#include "shared/serial_config.h"

namespace orlen {

class CAgency;
class CBatch;
class CTransaction;
class CWorkStation;

// Run modes of a call.
enum : std::uint8_t { kRunSingle = 0, kRunAgencyQueue = 1, kRunBatch = 2 };

// A script's instruction pointer: a byte address inside the current 'ScrP' resource.
using ScriptPtr = const std::uint8_t*;

// The cancel test handed to a read: false tells the read to stop waiting.
using KeepWaiting = std::function<bool()>;

class CConnection : public CListItem {
  public:
    // Buffers empty, counters, registers and totals cleared, call date and time stamped; the
    // connection is appended to "Connect".
    CConnection();
    // Unbinds, leaves "Connect", ends a transfer, fails the waiting transactions, marks the line
    // closed.
    ~CConnection() override;
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // Every transaction of the wait queue gets "No Response", status 4, and is posted to
    // "TranResp"; the entries stay.
    virtual void FailWaitingTransactions();
    // The expired entries leave the wait queue and their transactions are failed as above.
    virtual void FailQueuedTransactions();

    // Line operations; the base class has no line.
    virtual bool Open();
    virtual void Close();
    virtual void Idle();
    virtual void WaitSendDone();
    virtual bool SetLineParameters(const SerialConfig& from, SerialConfig& to, std::uint16_t word);
    // 0, with `count` the bytes read (up to `count` asked, waiting at most `timeoutTicks` and
    // while `keepWaiting` says so); 1 on a line error.
    virtual int Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t timeoutTicks,
                     const KeepWaiting& keepWaiting);
    // `maskInLog` writes the bytes to the diagnostics log as "0" characters.
    virtual void Write(const std::uint8_t* data, std::int32_t length, int flag, bool maskInLog);
    virtual void LineSignalOff();
    virtual void LineSignalOn();
    virtual void DropLine();
    virtual bool IsOpen() const;
    // Reads and discards what arrives until `ticks` have passed, the call stops or Escape is
    // held.
    virtual void WaitTicks(std::int32_t ticks, const KeepWaiting& keepWaiting);
    // Reads one packet into `buffer` (at most `size` bytes, terminated after the data): true
    // when it ended with the agency's end-of-text character and, for an agency with a block
    // check, its check byte matched.
    virtual bool ReceivePacket(std::uint8_t* buffer, std::int32_t size);

    // Binding for one agency run: the workstation's register and call-value pointers point at
    // this connection's until Unbind.
    void Bind(CWorkStation* workStation, CAgency* agency, CBatch* batch, CTransaction* transaction);
    void Unbind();
    bool ReserveBuffers(std::size_t sendSize, std::size_t receiveSize);
    int ReadStripped(std::uint8_t* buffer, std::int32_t& count, std::int32_t timeoutTicks,
                     const KeepWaiting& keepWaiting);
    void WriteByte(std::uint8_t byte);

    // Agency runs.
    bool RunAgencyScript(std::int16_t scriptId);
    bool AuthorizeTransaction(CTransaction* transaction);
    void CompleteAuthorization(CTransaction* transaction);
    // Run mode 1: each agency with queued work runs its multi-transaction script, whose loop
    // takes the transactions from the agency's queue; false after the first run that failed.
    bool ProcessAllAgencies(CTransaction* transaction);
    // Run mode 2: the settlement script of the agency the caller bound, for the batch.
    bool SettleBatch(CBatch* batch);
    // After each transaction of an agency-queue run: saved and printed when approved, logged in
    // the hub when not and the hub asks for it, then posted to "TranResp", which takes it.
    void FinishTransaction(CTransaction* transaction);
    // Ends the call in the hub with the text (a lost connection, a script's AbortScript): the
    // line dropped, the progress window closed, in an agency-queue run the agency's queued
    // transactions failed with it, one more aborted call counted and, in the hub, the text
    // written to the hub log.
    void AbortCall(const Byte* text);

    // The interpreter. RunScriptResource gives 1 when the script is missing, else 0.
    int RunScriptResource(std::int16_t scriptId);
    ScriptPtr ExecuteScript(ScriptPtr p);
    ScriptPtr FindLabel(std::uint16_t label);
    // Exec: runs a sub-script and comes back to the current one; null past 12 levels.
    ScriptPtr RunExec(std::int16_t scriptId);
    bool IsCancelled();
    void SetDeadline(std::int16_t ticks);
    // The command's name as a command entry of the diagnostics log.
    void LogCommand(std::uint16_t opcode);

    // Block file transfer to a receiver of the XMODEM family: CRC-16 trailers, blocks of 128 or
    // 1024 bytes by the receiver's start and the send length. BeginTransfer waits for the start
    // and sends the header (up to 128 bytes; none when null) as block 0; TransferData sends each
    // block it fills, and with length 0 sends the last one, ends the file and closes the batch
    // of files with an empty block 0. False when the step failed (the transfer is then over).
    bool BeginTransfer(const Byte* header, std::int32_t length);
    bool TransferData(const Byte* data, std::int32_t length);
    bool IsTransferring() const { return transfer_ != nullptr; }

    // Call date and time from the local clock into the call values.
    void StampCallDate();

    // State that scripts and tests read.
    CByteBuffer& SendBuffer() { return send_; }
    CByteBuffer& ReceiveBuffer() { return receive_; }
    std::int32_t SendLength() const { return sendLength_; }
    void SetSendLength(std::int32_t length) { sendLength_ = length; }
    std::uint32_t SendTime() const { return sendTime_; }
    void SetSendTime(std::uint32_t ticks) { sendTime_ = ticks; }
    CallValues& Calls() { return calls_; }
    ScriptRegisters& Registers() { return registers_; }
    SerialConfig& LineConfig() { return lineConfig_; }
    CWorkStation* BoundWorkStation() const { return workStation_; }
    CAgency* BoundAgency() const { return agency_; }
    CBatch* BoundBatch() const { return batch_; }
    std::uint8_t RunMode() const { return runMode_; }
    void SetRunMode(std::uint8_t mode) { runMode_ = mode; }
    std::uint32_t Deadline() const { return deadline_; }
    // The transactions sent whose answers have not come.
    CPtrQueue& WaitQueue() { return waitQueue_; }
    // The block that MakeBlockedPacket fills in the send buffer.
    std::int32_t& BlockLength() { return blockLength_; }
    std::int32_t& BlockRecords() { return blockRecords_; }

    std::uint32_t stopWord = 0;  // set by a host program to end an agency-queue wait
    // Set by a host program from another thread: the call ends at its next command or wait.
    std::atomic<bool> aborted{false};
    // A call of its own beside the one the progress window shows (a host link's): only its own
    // abort ends it, and it leaves the shared call state alone.
    bool ownsItsCall = false;
    // The transactions this connection finished, for the hub's most in one call.
    std::int32_t finishedCount = 0;
    bool CallStopped() const;

  protected:
    bool open_ = false;

  private:
    // The script being run: its first word and the byte after its end.
    struct ScriptSpan {
        ScriptPtr begin = nullptr;
        ScriptPtr end = nullptr;
    };
    static constexpr int kExecDepth = 12;

    std::uint32_t deadline_ = 0;
    CByteBuffer send_;
    CByteBuffer receive_;
    std::int32_t sendLength_ = 0;
    std::int32_t blockLength_ = 0;
    std::int32_t blockRecords_ = 0;
    std::uint8_t runMode_ = kRunSingle;
    ScriptSpan script_;
    ScriptSpan execStack_[kExecDepth];
    int execDepth_ = 0;
    CWorkStation* workStation_ = nullptr;
    CAgency* agency_ = nullptr;
    CBatch* batch_ = nullptr;
    std::int32_t grossCount_ = 0;
    double grossAmount_ = 0;
    std::int32_t netCount_ = 0;
    double netAmount_ = 0;
    CallValues calls_{};
    std::uint32_t sendTime_ = 0;
    ScriptRegisters registers_{};
    SerialConfig lineConfig_;
    CPtrQueue waitQueue_;

    struct TransferState {
        std::int32_t blockSize = 128;
        Byte marker = 0x01;
        Byte number = 1;
        std::int32_t filled = 0;  // data bytes of the current block
        bool headerSent = false;
        bool startSkipped = false;  // the receiver's start after the header was read
    };
    // The transfer's answers: the character read, or -1 after 600 ticks without one or once the
    // call stopped.
    int WaitTransferChar();
    bool WaitTransferStart();
    bool SendTransferBlock(bool numbered);
    bool SendTransferEnd();
    void EndTransfer();
    std::unique_ptr<TransferState> transfer_;
};

}  // namespace orlen

#pragma once
// Program "L" of the main program's chain: a batch settled with a host that takes it as a file of
// 80-character records sent line by line, and the host's reply and report files fetched the same
// way, over the host-message step (message kind 7: each line as prepared, CR-ended).
//
// Entries: "0" opens the transfer file (SetBasePath + "LIT") and writes its header; "1" writes the
// current transaction's detail (and address) records; "2" writes the totals and the trailer and
// sends the first line; "3" sends the next line until the host answers or the link drops; "9"
// after the last line: "OK" when the host stayed silent. "4" fetches the reply file ("RCV"), "R"
// the report file (SetBaseName + "RPT", the older one kept as "RPO"), "5" sends the
// end-of-transmission record, "6" files one reply line. The records are built for processor
// letter "d"; letter "l" keeps the files and exchanges without building records.
//
// The transfer, reply and report files are readable by their owner only. A transfer file that
// cannot be opened or written ends the transfer with message 5 and nothing sent.
namespace zov {

void BatchFileTransfer();

}  // namespace zov

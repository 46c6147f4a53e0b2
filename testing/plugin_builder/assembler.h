#pragma once
// Assembles a network plug-in from its text source into the bytes of a .PLG file.
//
//   ; comment to the end of the line
//   .equ Account 0x0801          a name for a number, usable wherever a number is
//   .resource ScrP 1 "Authorize" a resource: type, id and name, up to .end
//     send:                      a label: a Tag numbered by the first number no Tag uses
//     SendPacket
//     ReceivePacket 600 answer   mnemonics are the script command names; labels by name or number
//     Goto send
//   .end
//
// What a resource holds depends on its type: scripts ('ScrP') take commands; build and parse
// templates ('PacK', 'PpcK') take Literal "bytes" and the directives Length, Number, EndIf, If,
// End, Table and Text with item, width, flags and extra; 'AgcY' and 'Issu' take fields by name
// ("error_limit 2"); 'Rang' takes Range agency issuer "low" "high"; 'STR#' takes String "text";
// 'PckT' takes Code number "text". Any resource may add raw .byte, .word, .long and .text data.
// Texts are in double quotes with \\, \", \n, \r, \t and \xHH escapes.
#include <string>
#include <string_view>

namespace orlen::builder {

struct AssembleResult {
    bool ok = false;
    std::string bytes;  // the plug-in file when ok
    int line = 0;       // the failing line when not ok
    std::string error;
};

AssembleResult Assemble(std::string_view source);

}  // namespace orlen::builder

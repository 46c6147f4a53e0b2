#pragma once
// Message texts by number (the two message files), the texts of the menus, the store of texts by
// three-letter key, and the memory pool all of them live in. Pool blocks belong to the engine's
// globals: they last until the engine is loaded anew.
#include <cstdint>
#include <string_view>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMaxMessageNumber = 850;
inline constexpr std::int32_t kMenuCount = 13, kMenuItemCount = 19;

// n > 0: the text of message n ("msg# n" when there is none), cut to 127 characters.
// n = 0: loads the message files SetBaseName + "MSG" and + "MSH" (switch R may name others);
// n < 0: stores WorkString as message -n. Both give an empty text.
Str MsgText(std::int32_t n);

// The file whose texts the load takes after the message file's, in place of the same numbers
// (SetBaseName + "MSH" unless switch R names another), as the load finds it.
Str MessageOverrideFileName();

// Message n (1 to kMaxMessageNumber) takes text in place of the loaded one, so that a rewritten
// message file shows at once; the superseded records are dropped when the block has no room left.
void ReplaceMessage(std::int32_t n, const Str& text);

// For n > 0, MsgText(n) without a copy, for a caller that only compares it: the view holds until
// a message is stored or the message files are loaded again. false (and no view) for a message
// that has no text, which MsgText names "msg# n".
bool MsgTextView(std::int32_t n, std::string_view& text);
// out = MsgText(n), read in place into out's own room (no text made on the way).
void MsgTextInto(std::int32_t n, Str& out);
// Message n as MsgText gives it, compared without a copy: the whole text, or its beginning
// (an empty message begins nothing).
bool MsgTextEquals(std::int32_t n, std::string_view text);
bool MsgTextBegins(std::int32_t n, std::string_view text);

// mode < 0: item (menu, item) records message -mode (-9999 records 0 and the mode becomes 0);
// mode > 0 other than 9999: the text of the recorded message. mode 0 or 9999: a menu below -1
// starts loading, -1 ends it; while loading each call stores WorkString as the item's text;
// afterwards mode 0 gives the label (before the first "|") and 9999 the description.
Str MenuItemText(std::int32_t& mode, std::int32_t menu, std::int32_t item);

// The first character of the label MenuItemText gives in mode 0, ' ' for an empty label: read
// where the item lies, without the copies.
char MenuItemInitial(std::int32_t menu, std::int32_t item);

// "~" commits the keys stored so far; a three-character text gives the text stored under that
// key (empty when none); any other text stores its characters from the fourth on under its first
// three and is left holding the stored part.
Str TextStoreByKey(Str& text);

// Moves a 128-byte record between a string and a pool block. mode 0: data becomes the 129 bytes
// at the offset; mode > 0: the first 128 characters of data, blank-padded, are written at the
// offset and data is emptied; mode -1 and -2 (screen pages) only make sure the block exists. A
// block variable of 0 first gets a new block of mode bytes (4096 for a negative mode). An offset
// outside the block moves nothing (mode 0 then gives 129 zero bytes).
void PoolBlockMove(std::int32_t mode, std::intptr_t& block, Str& data, std::int32_t offset);

// A new zero-filled block of size bytes; its handle is never 0.
std::intptr_t RtAllocBlock(std::int32_t size);

// Gives a block back; the handle's variable should then be set to 0 by the caller.
void RtFreeBlock(std::intptr_t block);

// The free-memory probe; memory is never short here.
std::int32_t RtFreeSpace(std::int32_t any);

}  // namespace zov

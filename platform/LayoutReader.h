// Reads and writes the text form of layout descriptions.
//
//   object FormPlaySnap: TFormPlaySnap
//     Caption = 'BivoraPlayer - monitor principale'   // '' for a quote, #13 for a control character
//     Left = 197
//     ScreenSnap = True                               // identifiers: enums, booleans, handlers, references
//     MediaType.data = { 76696473 00001000 }          // binary, in hex
//     object PopupMenu1: TPopupMenu
//     end
//   end
#pragma once

#include <string>
#include <string_view>

#include "platform/Layout.h"

namespace platform {

// Throws ELayoutError naming the line of the first fault.
LayoutObject ReadLayout(std::string_view text);

std::string WriteLayout(const LayoutObject& root);

}  // namespace platform

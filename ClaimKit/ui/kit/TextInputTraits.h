#pragma once

namespace ck {

// The platform's text input traits, by raw value. On a desktop they become input-method hints;
// the appearance and the return key are kept for the owner to read.
enum class AutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class AutocorrectionType { Default = 0, No = 1, Yes = 2 };
enum class SpellCheckingType { Default = 0, No = 1, Yes = 2 };
enum class KeyboardAppearance { Default = 0, Dark = 1, Light = 2 };
enum class ReturnKeyType { Default = 0, Go = 1, Next = 4, Search = 6, Send = 7, Done = 9, Continue = 11 };

} // namespace ck

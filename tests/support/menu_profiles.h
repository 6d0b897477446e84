#pragma once

#include <string>

namespace ombrix::test {

// Two profile ids as the start-up cache accepts them, and the preference
// keys under which each keeps its menu arrangement.
inline const std::string kMenuP1 = "5b0c2a4e-8f1d-4c3b-9a6e-1d2f3a4b5c6d";
inline const std::string kMenuP2 = "6c1d3b5f-9a2e-4d4c-8b7f-2e3a4b5c6d7e";
inline const std::string kMenuPrefOfP1 = "profile_pref." + kMenuP1 + ".menu_customization";
inline const std::string kMenuPrefOfP2 = "profile_pref." + kMenuP2 + ".menu_customization";

}  // namespace ombrix::test

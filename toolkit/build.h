// The build switch: velmorin-hz reads its glyphs from "hzk16", velmorin-uc asks the Chinese system.
#pragma once

#ifdef VELMORIN_HZ
constexpr bool HZBUILD = true;
#else
constexpr bool HZBUILD = false;
#endif

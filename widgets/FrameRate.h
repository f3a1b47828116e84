#pragma once

namespace Ov
{
/** The interval of the editor's tick and of every widget animation: about 30 frames a second. */
inline constexpr int frameIntervalMs = 33;
} // namespace Ov

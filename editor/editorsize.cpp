/*
 * Computes the editor size for a requested width.
 */
#include "editor/editorsize.h"

#include <algorithm>
#include <cmath>

namespace cadora {

EditorSize editorSizeForWidth (int64_t width)
{
	// Clamping happens in 64 bits, so an oversized width cannot wrap when narrowed to int32.
	const auto w = static_cast<int32_t> (std::clamp<int64_t> (width, kEditorMinWidth, kEditorMaxWidth));
	return {w, static_cast<int32_t> (std::lround (w * kEditorAspect))};
}

} // namespace cadora

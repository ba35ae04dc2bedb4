/*
 * Thin wrappers over Xlib for the panes' regions, images, expose checks and window stacking, each
 * giving nothing or an empty result on a null handle.
 */
#include "frontend/internal/PaneX.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "framework/AfcKernel.h"
#include "framework/WinGeometry.h"

namespace panes {

Region MakePolygonRegion(const POINT* points, int n) {
  // Fewer than three points make no polygon: null, as when no display is open.
  if (!dsply || !points || n < 3) return nullptr;
  std::vector<XPoint> xp(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // XPoint holds shorts, so coordinates beyond 16 bits are cut.
    xp[i].x = static_cast<short>(points[i].x);
    xp[i].y = static_cast<short>(points[i].y);
  }
  // Even-odd: where a self-crossing outline overlaps itself, that part is left out.
  return XPolygonRegion(xp.data(), n, EvenOddRule);
}

void DestroyRegion(Region region) {
  if (region) XDestroyRegion(region);
}

void OffsetRegion(Region region, int dx, int dy) {
  if (region) XOffsetRegion(region, dx, dy);
}

CSize ImageSize(const XImage* image) {
  return image ? CSize(image->width, image->height) : CSize(0, 0);
}

void DestroyImage(XImage* image) {
  if (image) XDestroyImage(image);
}

bool IsExposeEvent(const XEvent* event) { return event && event->type == Expose; }

void RaiseStack(const std::vector<unsigned long>& stack) {
  if (!dsply || stack.empty()) return;
  StackOnTop(stack.data(), static_cast<int>(stack.size()));
}

}  // namespace panes

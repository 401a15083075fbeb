// The chart painter lives here; this file keeps the library non-empty until it does.
namespace zorvan {
void PaintPlaceholder() {}
} // namespace zorvan

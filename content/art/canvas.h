// A small floating-point canvas for drawing the game's pictures in code: fills, gradients, soft
// shapes and text from the CJK fonts, then handed to the picture-set writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "a_lib/a_graph.h"

namespace art {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
inline Rgba Hex(uint32_t rgb, float a = 1.0f) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
Rgba Mix(Rgba x, Rgba y, float t);

float Hash(int x, int y, int seed = 0);
float Noise(float x, float y, int seed = 0);

class Canvas {
 public:
  Canvas(int w, int h, Rgba fill = {});
  int width() const { return w_; }
  int height() const { return h_; }
  Rgba& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Rgba& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

  // Source-over blending of one pixel with coverage.
  void blend(int x, int y, Rgba c, float coverage = 1.0f);
  void fill_rect(float x0, float y0, float x1, float y1, Rgba c);
  void vertical_gradient(float y0, float y1, Rgba top, Rgba bottom);
  // Anti-aliased shapes.
  void disc(float cx, float cy, float r, Rgba c);
  void ring(float cx, float cy, float r, float width, Rgba c);
  void ellipse(float cx, float cy, float rx, float ry, Rgba c);
  void glow(float cx, float cy, float r, Rgba c);  // soft radial light
  void round_rect(float x0, float y0, float x1, float y1, float radius, Rgba c);
  void round_frame(float x0, float y0, float x1, float y1, float radius, float width, Rgba c);
  void polygon(const std::vector<float>& xy, Rgba c);  // even-odd, 4x4 supersampled
  void line(float x0, float y0, float x1, float y1, float width, Rgba c);
  void draw(const Canvas& src, int x, int y);
  // Ordered dithering to the 5-bit levels of the game's 16-bit pictures wherever the picture is a
  // smooth gradient (neighbours less than two levels apart), so gradients show no bands; flat areas
  // and edges keep their colours. The pattern follows the canvas's own coordinates.
  void dither_gradients();
  Canvas crop(int x, int y, int w, int h) const;

  // Text in a font file ("ukai", "uming", "zenhei"), pixel size, UTF-8. Returns the advance.
  float text(const std::string& utf8, float x, float baseline, const char* font, float size, Rgba c);
  // Column of characters from the top, each `step` pixels down, centred on x.
  void vertical_text(const std::string& utf8, float cx, float top, const char* font, float size, float step, Rgba c);
  float text_width(const std::string& utf8, const char* font, float size);
  // Text with an outline and an optional glow behind.
  void outlined_text(const std::string& utf8, float x, float baseline, const char* font, float size, Rgba fill,
                     Rgba outline, float outline_width);
  // Wrapped text within a width; returns the lines drawn.
  int wrapped_text(const std::string& utf8, float x, float baseline, float width, float line_height, const char* font,
                   float size, Rgba c);

  // 32-bit blue, green, red, alpha surface of the whole canvas.
  void to_surface(A_SURFACE* out) const;

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

std::vector<uint32_t> Utf8Codepoints(const std::string& s);
// The first character of a UTF-8 text ("" for an empty one).
std::string FirstCharacter(const std::string& utf8);
// The bracketed rows of a table source ("[a,b,c]" lines): fields split at commas.
std::vector<std::vector<std::string>> TableRows(const std::string& path);

}  // namespace art

namespace picset {
class PicsetWriter;
}

namespace art {

// Adds the canvas as the writer's next frame, drawn at (dx, dy) from the drawing position.
void AddFrame(picset::PicsetWriter& w, const Canvas& c, int dx = 0, int dy = 0);
// Adds a frame with nothing to draw, for a number no screen draws: the game loads every frame of a
// set and reports a missing one as a load error, so a set has no gaps.
void AddBlankFrame(picset::PicsetWriter& w);
// Writes the set as "<game folder>/<name>"; a failure ends the generator with a message.
void SaveSet(const std::string& gameDir, const std::string& name, picset::PicsetWriter& w);
// Writes the canvas as "<folder>/<name>.tga" for looking at; nothing when the folder is "".
void SavePreview(const std::string& folder, const std::string& name, const Canvas& c);

}  // namespace art

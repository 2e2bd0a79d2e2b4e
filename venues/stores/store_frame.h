// The item stores' screen frame: set-up, the frame loop with its press model (one action per press,
// the 1-in-5 clerk line on a press that hit nothing), the sale question, right-click returns, the
// farewell, time up and a lost link, and the drawing every store shares (background, portrait,
// banner, cash, clerk bubble, leave button, countdown, the held item at the cursor). Each store
// gives its own surfaces, places and hover through the hooks.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "a_lib/a_pic.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/ui_utility.h"
#include "venues/stores/store_visit.h"

struct StoreScreenLayout {
  const char* pictures;       // the store's own set ("interface\weaponstore")
  int32_t leaveX, leaveY;
  int32_t cashX, cashY;       // where the cash digits end
  A_RECT cashBox;
  A_RECT sellArea;            // bounds inclusive
  int32_t questionX, questionY;
  int32_t bubbleOwnFrame;     // frame of the store's own set, or -1: frame `bubbleFrame` of "interface\talkbubble"
  int32_t bubbleFrame, bubbleX, bubbleY;
  int32_t portraitX, portraitY;
  int32_t bannerX, bannerY;   // -1: not drawn
  int32_t offerX, offerY;     // the offer surface
  int32_t offerW, offerH;
  int32_t rowFrame, rowPitch;  // the offer row's frame and spacing
};

class StoreScreen {
 public:
  StoreScreen(const StoreSpec& spec, const StoreScreenLayout& layout, StoreVisitState& state)
      : spec_(spec), layout_(layout), state_(state) {}
  virtual ~StoreScreen() = default;
  // The whole screen, from set-up to the visit's written result.
  void Run();

 protected:
  // ---- Hooks ----
  virtual void Init() = 0;          // state and hand ready, offers chosen
  virtual void LoadPictures() = 0;  // item sets and surfaces
  virtual void FreePictures() = 0;
  virtual void DrawOfferRow(int32_t row, int32_t y) = 0;  // onto offers_
  virtual void DrawLists() = 0;     // the slot surfaces
  // Presses on the store's own places (slots, generals, scroll); 1 when one started tracking.
  virtual int PressPlaces() = 0;
  virtual void DrawPlaces() = 0;    // slot surfaces and the like, into the back buffer
  virtual void DrawHover(const HoverTip& tip) = 0;
  virtual HoverCallback Hover() = 0;
  virtual const PictureSet* HeldPictures(int32_t* frame) = 0;  // the held item's picture
  virtual int32_t SaleValue() = 0;
  virtual void SaleArguments(char* name, int32_t size) = 0;  // "" for none
  virtual void Finish() = 0;         // writes the visit's result
  // Per frame before the presses (the weapon store's scroll and special offer).
  virtual void BeforePresses() {}
  virtual int KeepHoverWhileHolding() { return 0; }
  virtual int HideHoverWhileTalking() { return 0; }
  virtual int OffersWanted() { return 0; }  // the offer rows must be redrawn (cash changed)

  // ---- Services for the stores ----
  void RedrawOffers();   // the offer surface from the rows and the cash shading
  void PlacesChanged();  // the store's surfaces and the area under the cursor
  void PlayPick() const;
  void Say(int32_t kind);

  const StoreSpec& spec_;
  const StoreScreenLayout& layout_;
  StoreVisitState& state_;
  PictureSet set_;         // the store's own pictures
  PictureSet bubbleSet_;   // "interface\talkbubble" when the bubble is not the store's
  A_PIC_FRAME portrait_;
  A_SURFACE offers_;
  A_SURFACE shade_;
  HoverTip tip_;
  ButtonRecord leave_;

 private:
  int PressOffers();
  void Sale();
  void Draw();
  void MarkCash();
  const PictureSet* BubbleSet() const;
  int32_t shownCash_ = -1;
  int32_t heldShown_ = 0;
};

// The shade over an offer row the working cash cannot pay.
void ShadeRow(A_SURFACE* offers, const A_SURFACE* shade, int32_t y);

// Every venue's message group in the network layer's table, put there at start-up.
#include "venues/store_visit.h"
#include "venues/venue_visit.h"
#include "venues/bank.h"
#include "venues/book_store.h"
#include "venues/dice_gamble.h"
#include "venues/minigame_gathering.h"
#include "venues/hospital.h"
#include "venues/horse_race.h"
#include "venues/hotel.h"
#include "venues/soldier_draft.h"

void RegisterVenueMessages() {
  RegisterStoreMessages();
  RegisterBankMessages();
  RegisterHospitalMessages();
  RegisterDraftMessages();
  RegisterHotelMessages();
  RegisterStudyStoreMessages();
  RegisterDiceMessages();
  RegisterHorseMessages();
}

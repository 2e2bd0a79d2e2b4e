// Every venue's message group in the network layer's table, put there at start-up.
#include "venues/stores/store_visit.h"
#include "venues/venue_visit.h"
#include "venues/services/bank.h"
#include "venues/studies/book_store.h"
#include "venues/minigames/dice_gamble.h"
#include "venues/minigames/minigame_gathering.h"
#include "venues/services/hospital.h"
#include "venues/minigames/horse_race.h"
#include "venues/services/hotel.h"
#include "venues/services/soldier_draft.h"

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

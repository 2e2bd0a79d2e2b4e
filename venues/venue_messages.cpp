// Every venue's message group in the network layer's table, put there at start-up.
#include "venues/store_visit.h"
#include "venues/venue_visit.h"

void RegisterVenueMessages() { RegisterStoreMessages(); }

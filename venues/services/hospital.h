// The hospital: one service per visit, healing one of the visitor's wounded generals to full HP for
// 100 or redeeming a dead or captured one for 3,000; the computer's rule and result message 3703.
#pragma once

#include <cstdint>

#include "foundation/records.h"

constexpr int32_t kHospitalGroup = 37;
constexpr int32_t kHospitalResult = 3703;
constexpr int32_t kHealPrice = 100, kRedeemPrice = 3000;

struct HospitalVisit {
  int32_t visitor = -1;
  int32_t cash = 0;  // the visitor's cash at the start; the cash sent in the result
  int32_t list[GENERAL_COUNT] = {};
  int32_t count = 0;
  int32_t selected = -1;  // list row
  int32_t service = -1;   // 0 heal, 1 redeem, of the selected patient
  int32_t bought = 0;
  int32_t treated = -1;   // the general served, -1 none
  int32_t leave = 0;
};
extern HospitalVisit Hospital;

// Redeemable generals (place -3, an owner, affinity toward the visitor below 3; their HP word is set
// to 0) and the visitor's wounded ones, sorted by HP ascending.
int BuildHospitalList(HospitalVisit& h);
int32_t PatientScore(int32_t general);
// Selects a list row: the service follows the patient's place.
void SelectPatient(HospitalVisit& h, int row);
// 1 when the selected service is affordable with the hospital cash.
bool ServiceAffordable(const HospitalVisit& h);
// The service on the records: HP +200 (to the max), a redeemed one joins the visitor, the price paid.
void ApplyHospitalService(int32_t visitor, int32_t general, int32_t service);
// The computer's rule: the general served (-1 none) and the service.
int32_t ChooseHospitalServiceAi(HospitalVisit& h, int32_t* service);

void RunHospital();
// The same visit with the visitor's own part given (the screen in the game, a scripted player in
// the network tests): it leaves bought, treated and service in the visit; the service is then
// applied and sent.
void RunHospitalVisit(void (*ownPart)(HospitalVisit&));
void RegisterHospitalMessages();

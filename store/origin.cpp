/*
 * Builds the Zone.Identifier stream text that mark_origin writes on Windows.
 */
#include "store/origin.h"

namespace deckfetch::store {

std::string zone_identifier(const std::string& link, const std::string& referrer) {
  return "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=" + referrer + "\r\nHostUrl=" + link + "\r\n";
}

}  // namespace deckfetch::store

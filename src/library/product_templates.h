// product_templates.h - The eighteen "gen-" templates: small laser-cut products.
#pragma once

#include <string_view>
#include <vector>

#include "model/design/design_element.h"

namespace pelkor {

// Each gives a fresh list in the template frame (300 x 200, y down); `text` is the cleaned,
// non-empty user text. Product outlines keep full precision.
std::vector<DesignElement> genNameplate(std::string_view text);
std::vector<DesignElement> genPhotoFrame();
std::vector<DesignElement> genMaterialTest();
std::vector<DesignElement> genCircleBadge(std::string_view text);
std::vector<DesignElement> genCoaster(std::string_view text);
std::vector<DesignElement> genKeychain(std::string_view text);
std::vector<DesignElement> genLuggageTag(std::string_view text);
std::vector<DesignElement> genBusinessCard(std::string_view text);
std::vector<DesignElement> genQrFrame();

std::vector<DesignElement> genBookmark(std::string_view text);
std::vector<DesignElement> genOrnament();
std::vector<DesignElement> genHexTile(std::string_view text);
std::vector<DesignElement> genHeartGift(std::string_view text);
std::vector<DesignElement> genBoxCorners();
std::vector<DesignElement> genPowerLadder();
std::vector<DesignElement> genClockFace();
std::vector<DesignElement> genPetTag(std::string_view text);
std::vector<DesignElement> genWedding(std::string_view text);

// The contact line of the business card: an address on a domain reserved for examples.
inline constexpr std::string_view kBusinessCardContact = "hello@example.com";

}  // namespace pelkor

// The property-name ids of the client's bags that this library reads, registered with
// the client while the library loads. Inline variables: each is initialised once for
// the whole library, before any variable defined after this header in any file, so
// loading registers every name exactly once (dwPid twice, under two constants).
// The prefix gives the value's type: b bool, bt byte, dw unsigned 32-bit, dw64 unsigned
// 64-bit, str text; dwUid and dwLumoId are read as unsigned 64-bit.
#pragma once

#include "kzbase/nameid.h"

namespace nameid {

// bool
inline const NAME_ID bAnnoyUid = insert_name_id(L"bAnnoyUid");
inline const NAME_ID bAuthenticated = insert_name_id(L"bAuthenticated");
inline const NAME_ID bGuestEnableLimit = insert_name_id(L"bGuestEnableLimit");
inline const NAME_ID bGuestVoice = insert_name_id(L"bGuestVoice");
inline const NAME_ID bHasPasswd = insert_name_id(L"bHasPasswd");
inline const NAME_ID bHideRecommendedLayer = insert_name_id(L"bHideRecommendedLayer");
inline const NAME_ID bHugeChannel = insert_name_id(L"bHugeChannel");
inline const NAME_ID bIsAllTextDisable = insert_name_id(L"bIsAllTextDisable");
inline const NAME_ID bIsBindMobile = insert_name_id(L"bIsBindMobile");
inline const NAME_ID bIsChargeCh = insert_name_id(L"bIsChargeCh");
inline const NAME_ID bIsGuestTextDisable = insert_name_id(L"bIsGuestTextDisable");
inline const NAME_ID bIsIgnoreText = insert_name_id(L"bIsIgnoreText");
inline const NAME_ID bIsIgnoreVoice = insert_name_id(L"bIsIgnoreVoice");
inline const NAME_ID bIsLimit = insert_name_id(L"bIsLimit");
inline const NAME_ID bIsSettle = insert_name_id(L"bIsSettle");
inline const NAME_ID bIsTextDisable = insert_name_id(L"bIsTextDisable");
inline const NAME_ID bIsVip = insert_name_id(L"bIsVip");
inline const NAME_ID bIsVoiceDisable = insert_name_id(L"bIsVoiceDisable");
inline const NAME_ID bMedalVioletGolenSession = insert_name_id(L"bMedalVioletGolenSession");
inline const NAME_ID bPurpleDiamond = insert_name_id(L"bPurpleDiamond");
inline const NAME_ID bSuperVipName2 = insert_name_id(L"bSuperVipName2");
inline const NAME_ID bSuperVipName = insert_name_id(L"bSuperVipName");
inline const NAME_ID bVipChannelPurpleName = insert_name_id(L"bVipChannelPurpleName");
inline const NAME_ID bVipChannelRedName = insert_name_id(L"bVipChannelRedName");
inline const NAME_ID bVipFace = insert_name_id(L"bVipFace");
inline const NAME_ID bVisual = insert_name_id(L"bVisual");

// byte
inline const NAME_ID btSex = insert_name_id(L"btSex");
inline const NAME_ID btStyle = insert_name_id(L"btStyle");
inline const NAME_ID btType = insert_name_id(L"btType");
inline const NAME_ID btVipLevel = insert_name_id(L"btVipLevel");

// unsigned 64-bit
inline const NAME_ID dw64JiFen = insert_name_id(L"dw64JiFen");
inline const NAME_ID dwUid = insert_name_id(L"dwUid");
inline const NAME_ID dwLumoId = insert_name_id(L"dwLumoId");

// unsigned 32-bit
inline const NAME_ID dwActive = insert_name_id(L"dwActive");
inline const NAME_ID dwBrilliantVipGrade = insert_name_id(L"dwBrilliantVipGrade");
inline const NAME_ID dwGamming = insert_name_id(L"dwGamming");
inline const NAME_ID dwGuestJoinMaiXu = insert_name_id(L"dwGuestJoinMaiXu");
inline const NAME_ID dwGuildLogo = insert_name_id(L"dwGuildLogo");
inline const NAME_ID dwInnerUserCount = insert_name_id(L"dwInnerUserCount");
inline const NAME_ID dwMedalGrade = insert_name_id(L"dwMedalGrade");
inline const NAME_ID dwPid = insert_name_id(L"dwPid");
// A second registration of the same name; the two are interchangeable.
inline const NAME_ID dwPid2 = insert_name_id(L"dwPid");
inline const NAME_ID dwRank = insert_name_id(L"dwRank");
inline const NAME_ID dwReceptionId = insert_name_id(L"dwReceptionId");
inline const NAME_ID dwRole = insert_name_id(L"dwRole");
inline const NAME_ID dwSid = insert_name_id(L"dwSid");
inline const NAME_ID dwSmemberJifen = insert_name_id(L"dwSmemberJifen");
inline const NAME_ID dwSortTipsType = insert_name_id(L"dwSortTipsType");
inline const NAME_ID dwSortValue = insert_name_id(L"dwSortValue");
inline const NAME_ID dwSubChannelOrder = insert_name_id(L"dwSubChannelOrder");
inline const NAME_ID dwTemplateId = insert_name_id(L"dwTemplateId");
inline const NAME_ID dwTestIcon = insert_name_id(L"dwTestIcon");
inline const NAME_ID dwUinfoJifen = insert_name_id(L"dwUinfoJifen");
inline const NAME_ID dwUserCount = insert_name_id(L"dwUserCount");
inline const NAME_ID dwVipChannelTop = insert_name_id(L"dwVipChannelTop");
inline const NAME_ID dwVipJifen = insert_name_id(L"dwVipJifen");
inline const NAME_ID dwVipLiangNumber = insert_name_id(L"dwVipLiangNumber");

// text
inline const NAME_ID strBulletin = insert_name_id(L"strBulletin");
inline const NAME_ID strGuildLogoUrl = insert_name_id(L"strGuildLogoUrl");
inline const NAME_ID strName = insert_name_id(L"strName");
inline const NAME_ID strNickname = insert_name_id(L"strNickname");
inline const NAME_ID strPluginExtent = insert_name_id(L"strPluginExtent");
inline const NAME_ID strSign = insert_name_id(L"strSign");

// Counts of the names above and of the registrations loading makes.
inline constexpr int kNameCount = 62;
inline constexpr int kRegistrationCount = 63;

}  // namespace nameid

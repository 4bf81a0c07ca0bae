/*
 * Drives the picture cache from address resolution through download to callback. Plain tests cover
 * the pure helpers; the fixture tests ask for pictures, step frames until a callback has run, then
 * compare sprites by pointer and count the requests the server received. The cache keeps its state
 * in statics, so the fixture resets it before and after a test. Failures are scripted per path
 * before the first request, because a settled key does not go back to the server.
 */
#include "src/bars/collectible_image_cache.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/png.h"
#include "src/online/vestro_api_client.h"
#include "src/online/vestro_api_config.h"
#include "testing/online/online_testing.h"

namespace qm {
namespace {

using testing::ScriptedReply;
using SpritePtr = CollectibleImageCache::SpritePtr;

// Built from iterators rather than a C string, so the zero bytes inside the PNG survive in the
// reply body.
std::string PngOf(int width, int height) {
  eng::Image image(width, height);
  const std::vector<uint8_t> bytes = eng::EncodeToPNG(image);
  return std::string(bytes.begin(), bytes.end());
}

// A trailing /api/v1 is cut from the base in either letter case, with or without a closing slash,
// while another path such as /game/ stays in front of the picture's path. Absolute addresses come
// back unchanged, even with an upper-case scheme.
TEST(CollectibleImageUrl, PathsResolveAgainstTheServerRoot) {
  const struct {
    const char* base;
    const char* image;
    const char* resolved;
  } cases[] = {
      {"https://api.example.org/api/v1/", "/static/collectibles/ruby.png", "https://api.example.org/static/collectibles/ruby.png"},
      {"https://api.example.org/API/V1", "static/x.png", "https://api.example.org/static/x.png"},
      {"https://api.example.org/game/", "/a.png", "https://api.example.org/game/a.png"},
      {"https://api.example.org", "HTTPS://cdn.example.org/Ruby.png", "HTTPS://cdn.example.org/Ruby.png"},
      {"https://api.example.org", "http://127.0.0.1:9/x.png", "http://127.0.0.1:9/x.png"},
  };
  for (const auto& c : cases) {
    VestroAPIConfig::Reset();
    VestroAPIConfig::ApplyText(std::string("API_BASE_URL=") + c.base + "\n");
    EXPECT_EQ(CollectibleImageCache::ResolveImageUrl(c.image), c.resolved) << c.base << " " << c.image;
  }
  EXPECT_FALSE(CollectibleImageCache::ResolveImageUrl(""));
  VestroAPIConfig::Reset();
}

TEST(CollectibleImageUrl, PrizeCodesAreLowerCasedAndEscaped) {
  EXPECT_EQ(CollectibleImageCache::PrizeImagePath("Gold_Star"), "/static/collectibles/gold_star.png");
  // The slash is escaped, so the code stays one path segment and its dots cannot climb out of the
  // folder; an unescaped ? or # would cut ".png" off the path.
  EXPECT_EQ(CollectibleImageCache::PrizeImagePath("../x?y=1#z"), "/static/collectibles/..%2Fx%3Fy%3D1%23z.png");
}

TEST(CollectibleImageFallback, IsAFramedSquare) {
  const SpritePtr sprite = CollectibleImageCache::GetFallbackSprite();
  ASSERT_TRUE(sprite);
  // The same pointer twice: the square is drawn once and shared.
  EXPECT_EQ(sprite, CollectibleImageCache::GetFallbackSprite());
  const auto& texture = *sprite->texture();
  EXPECT_EQ(texture.width(), 64);
  EXPECT_EQ(texture.height(), 64);
  // The samples straddle a frame two pixels wide: x = 1 and x = 62 lie on the darker border, while
  // 2 and 61 are already inside.
  EXPECT_NEAR(texture.GetPixel(1, 30).r, 0.12f, 0.01f);
  EXPECT_NEAR(texture.GetPixel(1, 30).b, 0.45f, 0.01f);
  EXPECT_NEAR(texture.GetPixel(2, 2).b, 0.85f, 0.01f);
  EXPECT_NEAR(texture.GetPixel(61, 61).b, 0.85f, 0.01f);
  EXPECT_NEAR(texture.GetPixel(62, 10).b, 0.45f, 0.01f);
}

class CollectibleImageCacheTest : public testing::OnlineTest {
 public:
  CollectibleImageCacheTest() {
    CollectibleImageCache::ResetForTests();
    AuthRuntime::SetCoroutineHost(host);
  }
  // Runs before the base class is torn down, so the static runtime no longer points at the host
  // when that goes away.
  ~CollectibleImageCacheTest() override {
    AuthRuntime::SetCoroutineHost(nullptr);
    CollectibleImageCache::ResetForTests();
  }

  // Counts what reached the server, by exact path; this is what tells a sprite served from the
  // cache from a second download.
  int PictureRequests(const std::string& code) {
    int count = 0;
    for (const auto& request : server.Hooks().Requests()) count += request.path == "/static/collectibles/" + code + ".png";
    return count;
  }

  // Asks for the code's picture at its server path; what the callback got, once it was called.
  struct Ask {
    // `now` is what GetSprite returned, `ready` what the callback received; `calls` also shows a
    // callback that ran twice or not at all.
    SpritePtr now;
    SpritePtr ready;
    int calls = 0;
  };
  // The callback writes into `ask` by reference and has no requester to drop it by, so the Ask
  // must outlive the callback. Tests therefore settle it before it leaves scope.
  void Request(Ask& ask, const std::string& code) {
    ask.now = CollectibleImageCache::GetSprite("/static/collectibles/" + code + ".png", code, [&ask](SpritePtr sprite) {
      ask.ready = std::move(sprite);
      ++ask.calls;
    });
  }
  // Waits on the call count and not on the sprite, so a callback with a null sprite ends the wait
  // too and fails the assertion after it.
  bool Settle(const Ask& ask) { return FramesUntil([&] { return ask.calls > 0; }); }

  // Pointer comparison with this works because loading the same resource again yields the same
  // sprite.
  SpritePtr Placeholder() { return eng::LoadSprite(CollectibleImageCache::PlaceholderResource); }
};

// Both requests are made before a frame is stepped, so the second one joins a download that is
// still under way.
TEST_F(CollectibleImageCacheTest, OneDownloadServesEveryRequestOfAKey) {
  Ask first, second;
  Request(first, "ruby");
  Request(second, "ruby");
  ASSERT_TRUE(Placeholder());
  EXPECT_EQ(first.now, Placeholder());
  EXPECT_EQ(second.now, Placeholder());
  ASSERT_TRUE(Settle(first) && Settle(second));
  ASSERT_TRUE(first.ready);
  EXPECT_NE(first.ready, Placeholder());
  EXPECT_EQ(first.ready, second.ready);
  EXPECT_EQ(first.ready->texture()->width(), 128);

  // Settled: the sprite at once, and the callback before GetSprite returns.
  Ask third;
  Request(third, "ruby");
  EXPECT_EQ(third.calls, 1);
  EXPECT_EQ(third.now, first.ready);
  // Gives a mistaken second download time to reach the server before the requests are counted.
  harness.StepFrames(5);
  EXPECT_EQ(PictureRequests("ruby"), 1);
}

TEST_F(CollectibleImageCacheTest, BadPicturesLeaveThePlaceholderForTheRun) {
  // One fault per stage: an error status, bytes that do not decode, a side of 1100 against the
  // limit of 1024, a valid picture padded with 600 KiB against the cap of 512 KiB, and a dropped
  // connection.
  const struct {
    const char* code;
    ScriptedReply reply;
  } faults[] = {
      {"ruby", ScriptedReply::Answer(404, R"({"detail":"Not Found"})")},
      {"crown", ScriptedReply::Answer(200, "not a picture", "image/png")},
      {"emerald", ScriptedReply::Answer(200, PngOf(1100, 4), "image/png")},
      {"laurel", ScriptedReply::Answer(200, PngOf(4, 4) + std::string(600 * 1024, '\0'), "image/png")},
      {"sapphire", ScriptedReply::Close()},
  };
  for (const auto& fault : faults) server.Hooks().Script("GET", std::string("/static/collectibles/") + fault.code + ".png", fault.reply);
  for (const auto& fault : faults) {
    Ask ask;
    Request(ask, fault.code);
    ASSERT_TRUE(Settle(ask)) << fault.code;
    ASSERT_TRUE(ask.ready) << fault.code;
    EXPECT_EQ(ask.ready, Placeholder()) << fault.code;
    // The code alone finds the settled key, without URL or callback.
    EXPECT_EQ(CollectibleImageCache::GetSprite(std::nullopt, std::string(fault.code), nullptr), Placeholder()) << fault.code;
  }
  // A failed key is not fetched again, even once the server would answer.
  server.Hooks().ClearScripts();
  Ask again;
  Request(again, "ruby");
  EXPECT_EQ(again.calls, 1);
  EXPECT_EQ(again.now, Placeholder());
  harness.StepFrames(5);
  EXPECT_EQ(PictureRequests("ruby"), 1);
}

// Refusal settles the key as a failed download does, so the callback still comes, with the
// placeholder.
TEST_F(CollectibleImageCacheTest, AddressesOutsideHttpsAndLoopbackAreNotFetched) {
  Ask ask;
  ask.now = CollectibleImageCache::GetSprite("http://example.org/ruby.png", "ruby", [&ask](SpritePtr sprite) {
    ask.ready = std::move(sprite);
    ++ask.calls;
  });
  ASSERT_TRUE(Settle(ask));
  EXPECT_EQ(ask.ready, Placeholder());
}

TEST_F(CollectibleImageCacheTest, AKeyWithoutAddressKeepsItsPlaceholderAndNeverCallsBack) {
  int calls = 0;
  EXPECT_EQ(CollectibleImageCache::GetSprite(std::nullopt, std::string("ruby"), [&](SpritePtr) { ++calls; }), Placeholder());
  // The list later brings the address: the first request decided.
  Ask later;
  Request(later, "ruby");
  // Long enough for a wrong download or callback to show up; the zero counts below mean little
  // without these frames.
  harness.StepFrames(20);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(later.calls, 0);
  EXPECT_EQ(later.now, Placeholder());
  EXPECT_EQ(PictureRequests("ruby"), 0);
  // Neither code nor URL: still a sprite to lay out with.
  EXPECT_EQ(CollectibleImageCache::GetSprite(std::nullopt, std::nullopt, nullptr), Placeholder());
}

TEST_F(CollectibleImageCacheTest, CallbacksOfDestroyedRequestersAreDroppedAndAThrowStopsNoOther) {
  eng::GameObject* gone = eng::GameObject::Create("Requester");
  int goneCalls = 0;
  CollectibleImageCache::GetSprite("/static/collectibles/gold_star.png", std::string("gold_star"),
                                   [&](SpritePtr) { ++goneCalls; }, gone);
  // The throwing callback is registered between the dropped one and the last, so the last one
  // being called shows that the exception was contained.
  CollectibleImageCache::GetSprite("/static/collectibles/gold_star.png", std::string("gold_star"),
                                   [](SpritePtr) { throw std::runtime_error("boom"); });
  Ask last;
  Request(last, "gold_star");
  // Destroyed before the wait steps any frame, while the download is still pending.
  eng::Destroy(gone);
  ASSERT_TRUE(Settle(last));
  EXPECT_EQ(goneCalls, 0);
  EXPECT_NE(last.ready, Placeholder());
}

}  // namespace
}  // namespace qm

// The desktop's thumbnail cache: names, text chunks, when a thumbnail stands
// for its picture, failures, and a cache folder that cannot be trusted or
// written. No window: pictures go through DecodePicture as the browser
// control's threads call it, and what it hands back is kept at once. Every test points
// XDG_CACHE_HOME at a folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QImageWriter>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/PictureDecode.h"
#include "platform/gui/ThumbnailCache.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/gui/GuiTest.h"

namespace pictaro::gui {
namespace {

namespace fs = std::filesystem;
using test::WritePicture;

// The box most tests decode for. Both sides are under 128, so its thumbnails belong in the
// "normal" folder.
const QSize Box(64, 64);

// DecodePicture looks in the cache but leaves storing to its caller, through ToKeep. Without the
// Keep call here a second decode of the same picture would find no entry, and the tests that
// expect psThumbnailCache or psKnownFailure would fail.
TDecodedPicture DecodeAndKeep(const std::string& path, QSize size, const TThumbnailCache& cache) {
  TDecodedPicture decoded = DecodePicture(QString::fromStdString(path), size, {}, &cache);
  if (decoded.ToKeep) cache.Keep(*decoded.ToKeep);
  return decoded;
}

struct UriCase {
  const char* Path;
  const char* Uri;
};

TEST(ThumbnailNameTest, UriOfAPathIsCanonicalAndEscaped) {
  // Escaping works on bytes, not characters: the two bytes C3 A9 become %C3%A9, and a lone FF,
  // which is not valid UTF-8, still becomes %FF. The semicolon is escaped although neighbours such
  // as the comma and the equals sign are not. The spelling matters because the thumbnail's file
  // name is a hash of it.
  const std::vector<UriCase> cases = {
      {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
      {"/p/a b/c#1 100%.jpg", "file:///p/a%20b/c%231%20100%25.jpg"},
      {"/p/./q/../r.jpg", "file:///p/r.jpg"},
      {"/p//q.jpg", "file:///p/q.jpg"},
      {"/p/\xC3\xA9t\xC3\xA9.jpg", "file:///p/%C3%A9t%C3%A9.jpg"},
      {"/p/[1]?x\"<y>\\z^`{|}.gif", "file:///p/%5B1%5D%3Fx%22%3Cy%3E%5Cz%5E%60%7B%7C%7D.gif"},
      {"/p/-._~!$&'()*+,=:@.png", "file:///p/-._~!$&'()*+,=:@.png"},
      {"/p/a;b.png", "file:///p/a%3Bb.png"},
      {"/p/\x01\x7F\xFF.jpg", "file:///p/%01%7F%FF.jpg"},
  };
  for (const UriCase& c : cases) EXPECT_EQ(FileUri(c.Path), c.Uri) << c.Path;
  // A relative path is completed from the current folder. The expected text is not escaped, so
  // this needs a working folder whose path has nothing to escape.
  EXPECT_EQ(FileUri("r.jpg"), "file://" + (fs::current_path() / "r.jpg").string());
}

// The file name is the MD5 of the URI; the example comes from the desktop's
// thumbnail standard.
TEST(ThumbnailNameTest, FileNameIsTheMd5OfTheUri) {
  EXPECT_EQ(ThumbnailFileName("file:///home/jens/photos/me.png"),
            "c6ee772d9e49320e97ec29a7eb5b1697.png");
}

TEST(ThumbnailNameTest, SizeIsTheSmallestThatCoversTheBox) {
  struct Case {
    QSize Box;
    std::optional<TThumbnailSize> Size;
  };
  // Both sides must fit, so 20 by 129 needs the large size for its height alone. The limits are
  // inclusive: 128 is still normal and 256 still large, while 1025 is beyond the largest size. A
  // box with an empty side has no size.
  const std::vector<Case> cases = {
      {{64, 64}, TThumbnailSize::tsNormal},
      {{128, 1}, TThumbnailSize::tsNormal},
      {{20, 129}, TThumbnailSize::tsLarge},
      {{256, 256}, TThumbnailSize::tsLarge},
      {{300, 200}, TThumbnailSize::tsXLarge},
      {{1024, 700}, TThumbnailSize::tsXXLarge},
      {{1025, 10}, std::nullopt},
      {{0, 64}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThumbnailSizeFor(c.Box), c.Size) << c.Box.width() << "x" << c.Box.height();
}

TEST(ThumbnailNameTest, DimensionsKeepThePicturesProportions) {
  // The longer side is brought to the limit and the other follows: 3000 * 128 / 4000 = 96. A
  // picture already within the limit is not enlarged.
  EXPECT_EQ(ThumbnailDimensions({4000, 3000}, TThumbnailSize::tsNormal), QSize(128, 96));
  EXPECT_EQ(ThumbnailDimensions({3000, 4000}, TThumbnailSize::tsLarge), QSize(192, 256));
  EXPECT_EQ(ThumbnailDimensions({100, 50}, TThumbnailSize::tsNormal), QSize(100, 50));
  // In proportion the height would be 2 * 128 / 5000, about 0.05; it is held at 1 so that the
  // thumbnail is never empty.
  EXPECT_EQ(ThumbnailDimensions({5000, 2}, TThumbnailSize::tsNormal), QSize(128, 1));
}

// Gives each test its own picture folder and its own cache inside one temporary folder, so no
// entry survives into another test. Tests write a picture, decode it through FCache, then inspect
// or alter the entry on disk and decode again; the Source of the result tells whether the file, a
// thumbnail or a failure record answered.
class ThumbnailCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::GuiApplication();
    // Only the picture folder is made. The cache has to create its own folders, whose permissions
    // are tested, and one test puts a plain file where the cache home would be.
    fs::create_directory(FPictures);
  }

  // A 12-megapixel-like photo is not needed: anything larger than 128 pixels
  // gets a thumbnail.
  std::string Picture(const std::string& name, QColor color, int width = 400, int height = 300) {
    // Using a name again overwrites the file, which is how tests make a new version of a picture.
    const std::string path = FPictures + "/" + name;
    WritePicture(path, width, height, color, "JPEG");
    return path;
  }

  TDecodedPicture Decode(const std::string& path) { return DecodeAndKeep(path, Box, FCache); }

  // Rebuilds the path where the cache should have put an entry. The folder is a size name such as
  // "normal", or "fail/pictaro" for a failure record.
  std::string EntryPath(const std::string& folder, const std::string& picture) const {
    return FCacheHome + "/thumbnails/" + folder + "/" + ThumbnailFileName(FileUri(picture));
  }

  static QImage ReadEntry(const std::string& path) { return QImage(QString::fromStdString(path)); }

  // Moves the file's time into the past. Entries record whole seconds, so a picture rewritten
  // straight after it was made could otherwise carry the same time as its first version.
  static void SetMTime(const std::string& path, std::chrono::seconds ago) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - ago);
  }

  // JPEG changes colours slightly, so tests on decoded photos ask for a channel above 230. Only an
  // entry repainted and saved as PNG is compared with an exact colour.
  static QColor Middle(const TDecodedPicture& decoded) {
    return decoded.Picture.pixelColor(decoded.Picture.width() / 2, decoded.Picture.height() / 2);
  }

  // Must stay first: members are initialised in the order they are declared, and the paths and the
  // cache below are built from this folder.
  test::TempDir FDir;
  const std::string FPictures = FDir / "pictures";
  const std::string FCacheHome = FDir / "cache";
  const TThumbnailCache FCache{FCacheHome + "/thumbnails", "pictaro"};
};

TEST(ThumbnailFolderTest, FollowsXdgCacheHome) {
  // The values are copied because setenv may invalidate the pointers getenv returned.
  const char* savedCache = std::getenv("XDG_CACHE_HOME");
  const std::string saved = savedCache ? savedCache : "";
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome ? savedHome : "";
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CACHE_HOME", "/var/cache/someone", 1);
  EXPECT_EQ(DesktopThumbnailFolder(), "/var/cache/someone/thumbnails");
  // A relative XDG_CACHE_HOME is ignored, as if it were unset, and the folder under HOME is used.
  setenv("XDG_CACHE_HOME", "relative/cache", 1);
  EXPECT_EQ(DesktopThumbnailFolder(), "/home/someone/.cache/thumbnails");
  unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(DesktopThumbnailFolder(), "/home/someone/.cache/thumbnails");
  setenv("HOME", home.c_str(), 1);
  if (savedCache) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

TEST_F(ThumbnailCacheTest, DecodedPictureLeavesItsThumbnailNamedAndLabelled) {
  const std::string picture = Picture("sea view.jpg", Qt::blue);
  SetMTime(picture, std::chrono::hours(30));
  const TDecodedPicture decoded = Decode(picture);
  EXPECT_EQ(decoded.Source, TPictureSource::psFile);
  EXPECT_EQ(decoded.Picture.size(), Box);

  // The entry is made for the thumbnail size, not for the box: 400 by 300 becomes 128 by 96 on
  // disk while the caller gets 64 by 64.
  const std::string entryPath = EntryPath("normal", picture);
  const QImage entry = ReadEntry(entryPath);
  ASSERT_FALSE(entry.isNull()) << entryPath;
  EXPECT_EQ(entry.size(), QSize(128, 96));
  EXPECT_GT(entry.pixelColor(64, 48).blue(), 230);
  struct stat status {};
  ASSERT_EQ(stat(picture.c_str(), &status), 0);
  EXPECT_EQ(entry.text("Thumb::URI").toStdString(), "file://" + FPictures + "/sea%20view.jpg");
  EXPECT_EQ(entry.text("Thumb::MTime").toLongLong(), static_cast<long long>(status.st_mtime));
  EXPECT_EQ(entry.text("Thumb::Size").toLongLong(), static_cast<long long>(status.st_size));
  EXPECT_EQ(entry.text("Thumb::Image::Width"), "400");

  // Readable by the user only, with no temporary file left behind.
  for (const std::string& folder :
       {FCacheHome + "/thumbnails", FCacheHome + "/thumbnails/normal"}) {
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
  }
  ASSERT_EQ(stat(entryPath.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(test::EveryEntry(FCacheHome + "/thumbnails/normal").size(), 1u);
}

TEST_F(ThumbnailCacheTest, BoxesLargerThanANormalThumbnailUseLargerSizes) {
  const std::string picture = Picture("wide.jpg", Qt::green, 1600, 1200);
  // The box picks the folder and the picture gives the proportions: 200 by 150 needs the large
  // size, where 1600 by 1200 becomes 256 by 192. A box 1000 wide goes straight to xx-large.
  DecodeAndKeep(picture, {200, 150}, FCache);
  EXPECT_EQ(ReadEntry(EntryPath("large", picture)).size(), QSize(256, 192));
  DecodeAndKeep(picture, {1000, 700}, FCache);
  EXPECT_EQ(ReadEntry(EntryPath("xx-large", picture)).size(), QSize(1024, 768));
  // Larger than the largest thumbnail, or no larger than its thumbnail would
  // be: no thumbnail.
  EXPECT_EQ(DecodeAndKeep(picture, {1600, 1200}, FCache).Source, TPictureSource::psFile);
  const std::string small = Picture("small.jpg", Qt::green, 120, 90);
  Decode(small);
  EXPECT_FALSE(fs::exists(EntryPath("normal", small)));
  // No "normal" folder: the small picture was the only one asked for at that size, and it left
  // nothing.
  EXPECT_EQ(test::EveryEntry(FCacheHome + "/thumbnails"),
            (std::vector<std::string>{"large", "xx-large"}));
}

TEST_F(ThumbnailCacheTest, ThumbnailStandsInForThePictureWithoutDecodingIt) {
  const std::string picture = Picture("cat.jpg", Qt::blue);
  ASSERT_EQ(Decode(picture).Source, TPictureSource::psFile);
  // Another program's thumbnail of the same version, in another colour: it
  // is what shows, so the picture itself was not decoded.
  const std::string entryPath = EntryPath("normal", picture);
  // Reading the entry brings its text keys along and fill changes only the pixels, so the saved
  // copy still matches the picture's address, time and size.
  QImage entry = ReadEntry(entryPath);
  entry.fill(Qt::red);
  ASSERT_TRUE(entry.save(QString::fromStdString(entryPath)));

  const TDecodedPicture decoded = Decode(picture);
  EXPECT_EQ(decoded.Source, TPictureSource::psThumbnailCache);
  EXPECT_EQ(decoded.Picture.size(), Box);
  EXPECT_EQ(Middle(decoded), QColor(Qt::red));
}

TEST_F(ThumbnailCacheTest, ChangedPictureIsDecodedAgainAndItsThumbnailRewritten) {
  const std::string picture = Picture("cat.jpg", Qt::blue);
  // Puts the first version two hours back, so the rewrite below has a later time even in whole
  // seconds.
  SetMTime(picture, std::chrono::hours(2));
  Decode(picture);
  const std::string entryPath = EntryPath("normal", picture);
  const long long firstMTime = ReadEntry(entryPath).text("Thumb::MTime").toLongLong();

  // A new version: another modification time.
  Picture("cat.jpg", Qt::yellow);
  const TDecodedPicture decoded = Decode(picture);
  EXPECT_EQ(decoded.Source, TPictureSource::psFile);
  EXPECT_GT(Middle(decoded).red(), 230);
  const QImage entry = ReadEntry(entryPath);
  EXPECT_GT(entry.text("Thumb::MTime").toLongLong(), firstMTime);
  EXPECT_GT(entry.pixelColor(64, 48).red(), 230);
  // The rewritten entry matches the new version, so it now answers in place of the file.
  EXPECT_EQ(Decode(picture).Source, TPictureSource::psThumbnailCache);

  // Rewritten within the same second: the size tells.
  const auto mtime = fs::last_write_time(picture);
  Picture("cat.jpg", Qt::green, 500, 300);
  // With the old time back, Thumb::MTime matches again and only the byte count can expose the
  // stale entry. The picture was made wider so that this count differs.
  fs::last_write_time(picture, mtime);
  EXPECT_EQ(Decode(picture).Source, TPictureSource::psFile);
}

TEST_F(ThumbnailCacheTest, EntryForAnotherUriOrWithoutItsKeysIsNotUsed) {
  const std::string picture = Picture("cat.jpg", Qt::blue);
  Decode(picture);
  const std::string entryPath = EntryPath("normal", picture);
  const QImage good = ReadEntry(entryPath);
  struct Case {
    const char* Key;
    QString Value;
  };
  const std::vector<Case> cases = {{"Thumb::URI", "file:///elsewhere/cat.jpg"},
                                   {"Thumb::MTime", "12"},
                                   {"Thumb::MTime", "not a time"},
                                   {"Thumb::Size", "1"}};
  for (const Case& c : cases) {
    // Starts from the good entry each time, so one key alone is wrong. The decode at the end of
    // the previous round has replaced the file with a valid entry.
    QImage entry = good;
    entry.setText(c.Key, c.Value);
    ASSERT_TRUE(entry.save(QString::fromStdString(entryPath)));
    EXPECT_EQ(Decode(picture).Source, TPictureSource::psFile) << c.Key;
  }
  // Without the URI key, or larger than the size allows.
  QImage bare(128, 96, QImage::Format_RGB32);
  bare.fill(Qt::red);
  ASSERT_TRUE(bare.save(QString::fromStdString(entryPath)));
  EXPECT_EQ(Decode(picture).Source, TPictureSource::psFile);
  // The keys are copied over so that only the dimensions are wrong: 256 by 192 in a folder whose
  // limit is 128.
  QImage large = good.scaled(256, 192);
  for (const QString& key : good.textKeys()) large.setText(key, good.text(key));
  ASSERT_TRUE(large.save(QString::fromStdString(entryPath)));
  EXPECT_EQ(Decode(picture).Source, TPictureSource::psFile);
  test::WriteBytes(entryPath, "not a picture");
  EXPECT_EQ(Decode(picture).Source, TPictureSource::psFile);
}

TEST_F(ThumbnailCacheTest, PictureThatCannotBeReadIsRecordedAndNotReadAgainUntilItChanges) {
  const std::string broken = FPictures + "/broken.jpg";
  test::WriteBytes(broken, "no picture here");
  // An hour back, so that the mended file further down gets a different time and the failure
  // record no longer applies to it.
  SetMTime(broken, std::chrono::hours(1));
  // A picture that claims 30000 × 30000 pixels: more than the decoder may
  // allocate.
  struct Field {
    std::uint32_t Value;
    int Bytes;
  };
  // Fields are written low byte first: 30000 is 0x7530 and becomes 30 75 00 00. They add up to 52
  // bytes, 54 with the "BM" in front, which is the pixel offset given in the third field. At 24
  // bits a pixel the claimed picture needs about 2.7 GB, though only 16 bytes of pixels follow.
  const std::vector<Field> header = {{54 + 16, 4}, {0, 4},    {54, 4}, {40, 4}, {30000, 4},
                                     {30000, 4},   {1, 2},    {24, 2}, {0, 4},  {16, 4},
                                     {2835, 4},    {2835, 4}, {0, 4},  {0, 4}};
  std::string bomb = "BM";
  for (const Field& field : header)
    for (int i = 0; i < field.Bytes; ++i)
      bomb += static_cast<char>((field.Value >> (8 * i)) & 0xFF);
  bomb += std::string(16, '\x7F');
  const std::string bombPath = FPictures + "/bomb.bmp";
  test::WriteBytes(bombPath, bomb);

  for (const std::string& path : {broken, bombPath}) {
    const TDecodedPicture first = Decode(path);
    // Source tells where the answer came from, not whether it succeeded: the first attempt reads
    // the file and returns a null picture, and the second is answered by the record.
    EXPECT_EQ(first.Source, TPictureSource::psFile) << path;
    EXPECT_TRUE(first.Picture.isNull()) << path;
    const QImage record = ReadEntry(EntryPath("fail/pictaro", path));
    EXPECT_EQ(record.text("Thumb::URI").toStdString(), FileUri(path));
    EXPECT_EQ(Decode(path).Source, TPictureSource::psKnownFailure) << path;
  }
  EXPECT_FALSE(fs::exists(FCacheHome + "/thumbnails/normal"));

  // Mended, it is read again.
  WritePicture(broken, 300, 200, Qt::green, "JPEG");
  const TDecodedPicture mended = Decode(broken);
  EXPECT_EQ(mended.Source, TPictureSource::psFile);
  EXPECT_FALSE(mended.Picture.isNull());
}

TEST_F(ThumbnailCacheTest, LinksPlantedInTheCacheAreNeitherFollowedNorWrittenThrough) {
  const std::string picture = Picture("cat.jpg", Qt::blue);
  // A valid thumbnail elsewhere, in red.
  const std::string elsewhere = FDir / "elsewhere";
  {
    // A cache of the same kind makes this entry, so its name and keys are valid for the picture.
    // Only the link leading to it can be the reason to refuse it.
    const TThumbnailCache other(elsewhere, "pictaro");
    ASSERT_EQ(DecodeAndKeep(picture, Box, other).Source, TPictureSource::psFile);
  }
  const std::string planted = elsewhere + "/normal/" + ThumbnailFileName(FileUri(picture));
  QImage red = ReadEntry(planted);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(planted)));
  const std::string plantedBytes = test::ReadBytes(planted);

  const std::string thumbnails = FCacheHome + "/thumbnails";
  struct Case {
    const char* Name;
    std::string Link;  // made a link to Target
    std::string Target;
  };
  // The thumbnail case must stay last, because the checks after the loop look at what it leaves
  // behind.
  const std::vector<Case> cases = {
      {"the cache folder", thumbnails, elsewhere},
      {"a size folder", thumbnails + "/normal", elsewhere + "/normal"},
      {"a thumbnail", EntryPath("normal", picture), planted},
  };
  for (const Case& c : cases) {
    // remove_all deletes a link itself and not what it points to, so the planted folder survives
    // from case to case.
    fs::remove_all(FCacheHome);
    fs::create_directories(fs::path(c.Link).parent_path());
    fs::create_symlink(c.Target, c.Link);
    const TDecodedPicture decoded = Decode(picture);
    EXPECT_EQ(decoded.Source, TPictureSource::psFile) << c.Name;
    // Red here would mean the planted thumbnail was shown. The two checks below catch a write
    // through the link, either over the planted file or as a new one beside it.
    EXPECT_GT(Middle(decoded).blue(), 230) << c.Name;
    EXPECT_EQ(test::ReadBytes(planted), plantedBytes) << c.Name;
    EXPECT_EQ(test::EveryEntry(elsewhere + "/normal").size(), 1u) << c.Name;
  }
  // The planted thumbnail link was replaced by a file of the cache's own.
  EXPECT_FALSE(fs::is_symlink(EntryPath("normal", picture)));
  EXPECT_EQ(Decode(picture).Source, TPictureSource::psThumbnailCache);
}

TEST_F(ThumbnailCacheTest, CacheThatCannotBeWrittenMeansNoThumbnailsKept) {
  const std::string picture = Picture("cat.jpg", Qt::blue);
  // The place of the cache taken by a file: nothing can be made there.
  test::WriteBytes(FCacheHome, "a file");
  // A cache that cannot be used costs only the thumbnail: the picture is still decoded and
  // returned, and the file in the way keeps its content.
  const TDecodedPicture decoded = Decode(picture);
  EXPECT_EQ(decoded.Source, TPictureSource::psFile);
  EXPECT_GT(Middle(decoded).blue(), 230);
  EXPECT_EQ(test::ReadBytes(FCacheHome), "a file");
  test::WriteBytes(FPictures + "/broken.jpg", "no picture");
  EXPECT_EQ(Decode(FPictures + "/broken.jpg").Source, TPictureSource::psFile);

  // A read-only cache still gives what it holds.
  fs::remove(FCacheHome);
  // With the file out of the way the cache can be made, and this decode fills it with the entry
  // that is read back below.
  Decode(picture);
  const std::string normal = FCacheHome + "/thumbnails/normal";
  // Leaves the right to list and enter the folder but not to create files in it.
  ASSERT_EQ(chmod(normal.c_str(), 0500), 0);
  EXPECT_EQ(Decode(picture).Source, TPictureSource::psThumbnailCache);
  if (geteuid() != 0) {
    // Only a user without the right to write anywhere sees the folder refuse.
    const std::string other = Picture("dog.jpg", Qt::green);
    EXPECT_EQ(Decode(other).Source, TPictureSource::psFile);
    // Decoded from the file a second time because the first attempt could keep nothing. The one
    // entry left is that of cat.jpg.
    EXPECT_EQ(Decode(other).Source, TPictureSource::psFile);
    EXPECT_EQ(test::EveryEntry(normal).size(), 1u);
  }
  // Deleting the entry needs write permission on its folder, so it is given back before the
  // temporary folder goes.
  chmod(normal.c_str(), 0700);
}

}  // namespace
}  // namespace pictaro::gui

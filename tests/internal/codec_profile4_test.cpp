// Profile 4: the four-byte length header in front of the payload, its key
// drawn from the calling thread's generator.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "codec/length_header.h"
#include "codec_test_util.h"
#include "guarded_buffer.h"
#include "state/module_state.h"

namespace {

using velnotra_test::GuardedBuffer;

// The key a thread's next header gets after the given state.
unsigned key_after(std::uint32_t state) {
    return 3 + velnotra::thread_random_value(velnotra::thread_random_next_state(state)) % 61;
}

TEST(Profile4, EmptyTextFailsWritesNothingAndDrawsNothing) {
    std::thread([] {
        GuardedBuffer text = GuardedBuffer::text("");
        text.make_read_only();
        GuardedBuffer out(0);
        EXPECT_EQ(x0798707(text.data(), out.data()), -1);
        // The first draw of the thread is still to come: key 44.
        const codec_test::Scrambled scrambled = codec_test::scramble(codec_test::kProfile4, "a");
        EXPECT_EQ(static_cast<unsigned char>(scrambled.bytes[3]), 0x80u | 44u);
    }).join();
}

TEST(Profile4, SameTextGetsTheSamePayloadUnderANewHeader) {
    std::thread([] {
        const std::string text = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, world";
        const codec_test::Scrambled first = codec_test::scramble(codec_test::kProfile4, text);
        const codec_test::Scrambled second = codec_test::scramble(codec_test::kProfile4, text);
        EXPECT_EQ(first.bytes.substr(4), second.bytes.substr(4));
        EXPECT_NE(first.bytes.substr(0, 4), second.bytes.substr(0, 4));
        EXPECT_EQ(static_cast<unsigned char>(first.bytes[3]), 0x80u | 44u);
        EXPECT_EQ(static_cast<unsigned char>(second.bytes[3]), 0x80u | 48u);
        for (const codec_test::Scrambled* s : {&first, &second}) {
            EXPECT_EQ(f0252503(s->bytes.data()), static_cast<std::int32_t>(text.size()));
            EXPECT_TRUE(codec_test::unscrambles_to(codec_test::kProfile4, s->bytes, text));
        }
    }).join();
}

// The fourth header byte of a profile-4 text scrambled through the internal
// interface: the shared library keeps a generator state of its own, and
// velnotra::seed_thread_random reaches only the state of the core linked
// into the tests.
unsigned internal_profile4_key_byte(const velnotra::CodecProfile& profile) {
    unsigned char out[4 + 3];
    EXPECT_EQ(velnotra::scramble_text(profile, codec_test::u8("abc"), out), 0);
    return out[3];
}

// Each thread draws its keys from its own generator: seeding one thread
// leaves the keys of another where they were.
TEST(Profile4, SeedingOneThreadLeavesTheKeysOfAnotherUnchanged) {
    std::promise<void> first_header_written;
    std::promise<void> other_thread_done;
    unsigned keys[2] = {};
    std::thread watched([&] {
        keys[0] = internal_profile4_key_byte(velnotra::kProfile4);
        first_header_written.set_value();
        other_thread_done.get_future().wait();
        keys[1] = internal_profile4_key_byte(velnotra::kProfile4);
    });
    first_header_written.get_future().wait();
    std::thread([] {
        velnotra::seed_thread_random(777);
        EXPECT_EQ(internal_profile4_key_byte(velnotra::kProfile4), 0x80u | key_after(777));
        // The passphrase scrambler draws its key the same way.
        const velnotra::CodecProfile profile0 = codec_test::kProfile0.profile();
        EXPECT_EQ(internal_profile4_key_byte(profile0),
                  0x80u | key_after(velnotra::thread_random_next_state(777)));
    }).join();
    other_thread_done.set_value();
    watched.join();
    EXPECT_EQ(keys[0], 0x80u | 44u);
    EXPECT_EQ(keys[1], 0x80u | 48u);
}

TEST(Profile4, HeaderCountingNoBytesFailsAndWritesNothing) {
    unsigned char header[4];
    velnotra::write_length_header(0, 29, header);
    const std::string zero(reinterpret_cast<const char*>(header), 4);
    velnotra::write_length_header(0x40000, 50, header);
    const std::string wrapped(reinterpret_cast<const char*>(header), 4);
    const std::string cases[] = {
        zero,
        zero + "payload",
        wrapped + "\x01\x02\x03",
        // Key 0: the count's bits plainly.
        "\x80\x80\x80\x80payload",
    };
    for (const std::string& scrambled : cases) {
        GuardedBuffer in = GuardedBuffer::text(scrambled);
        in.make_read_only();
        GuardedBuffer out(0);
        EXPECT_EQ(v0850872(in.data(), out.data()), -1) << testing::PrintToString(scrambled);
    }
}

// A text that ends inside its header carries no count: -1, and not a byte
// read past the terminator.
TEST(Profile4, TextEndingInsideItsHeaderFails) {
    for (const std::string scrambled : {"", "\x85", "\x85\x80", "\x85\x80\x80"}) {
        GuardedBuffer in = GuardedBuffer::text(scrambled);
        in.make_read_only();
        GuardedBuffer out(0);
        EXPECT_EQ(v0850872(in.data(), out.data()), -1) << scrambled.size();
    }
}

// An ill-formed header may announce far more than a count-header could, with
// no upper limit applied: the unscrambler takes what is there.
TEST(Profile4, IllFormedHeaderAnnouncingMoreThan0x3FFFF) {
    const std::string plain = "ill-formed \xC3\xA9";
    const codec_test::Scrambled scrambled = codec_test::scramble(codec_test::kProfile4, plain);
    const std::string ill_formed = "\xFF\xFF\xFF\x83" + scrambled.bytes.substr(4);
    ASSERT_GT(f0252503(ill_formed.data()), velnotra::kLengthHeaderMaxCount);
    GuardedBuffer in = GuardedBuffer::text(ill_formed);
    in.make_read_only();
    GuardedBuffer out(plain.size());
    EXPECT_EQ(v0850872(in.data(), out.data()), 0);
    EXPECT_EQ(out.str(), plain);
}

TEST(Profile4, CrossReadsYieldOtherBytes) {
    const std::string text = "cross \xE2\x82\xAC read";
    // A profile-0 text has the same layout; profile 4 reads its count right.
    const codec_test::Scrambled profile0 = codec_test::scramble(codec_test::kProfile0, text);
    GuardedBuffer out(text.size());
    ASSERT_EQ(v0850872(profile0.bytes.c_str(), out.data()), 0);
    EXPECT_NE(out.str(), text);
    EXPECT_TRUE(codec_test::lead_bytes_keep_their_class(text, out.str()));
}

}  // namespace

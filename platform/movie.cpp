#include "platform/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"

namespace plat {
namespace {

constexpr int kIoBufferSize = 32768;
constexpr int32_t kAudioRing = kAudioRate * 4 * 2;  // two seconds of 16-bit stereo
// Pictures decoded ahead of their time. Sound may be stored well after its pictures in the file,
// so keeping the sound half a second ahead can take a second or two of pictures in hand.
constexpr size_t kMaxQueuedFrames = 75;
constexpr int64_t kSoundAhead = kAudioRate * 4 / 2;  // half a second
constexpr int32_t kSilenceGuard = kAudioRate * 4 / 4;  // a quarter second
const std::vector<uint8_t> kSilence(kSilenceGuard, 0);

int read_packet(void* opaque, uint8_t* buf, int size) {
  auto* src = static_cast<const MovieSource*>(opaque);
  int32_t n = src->read(src->ctx, buf, size);
  return n > 0 ? n : AVERROR_EOF;
}

int64_t seek_packet(void* opaque, int64_t offset, int whence) {
  auto* src = static_cast<const MovieSource*>(opaque);
  if (whence & AVSEEK_SIZE) return src->size;
  if ((whence & ~AVSEEK_FORCE) != SEEK_SET) return -1;
  return src->seek(src->ctx, offset) ? offset : -1;
}

// Everything one playback owns, released in one place whatever way it ends.
struct Player {
  const MovieSource* source = nullptr;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int video_index = -1;
  int audio_index = -1;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int width = 0, height = 0;
  std::deque<std::vector<uint16_t>> frames;
  std::vector<uint8_t> pending_audio;  // resampled, not yet in the ring
  bool at_end = false;
  bool audio_device = false;
  AudioBuffer ring = 0;
  int32_t write_offset = 0;  // ring offset of the next sound byte
  int32_t cursor = 0;        // the ring's play position when last read
  int64_t played = 0;        // ring bytes played, unwrapped
  int64_t written = 0;       // unwrapped ring position just past the sound written
  MovieStats stats;

  ~Player() {
    if (ring) audio_release(ring);
    if (audio_device) audio_close();
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    sws_freeContext(scaler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  AVCodecContext* open_decoder(int index) {
    if (index < 0) return nullptr;
    const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c || avcodec_parameters_to_context(c, format->streams[index]->codecpar) < 0 ||
        avcodec_open2(c, codec, nullptr) < 0) {
      avcodec_free_context(&c);
      return nullptr;
    }
    return c;
  }

  bool open() {
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return false;
    io = avio_alloc_context(buffer, kIoBufferSize, 0, const_cast<MovieSource*>(source), read_packet, nullptr,
                            seek_packet);
    if (!io) {
      av_free(buffer);
      return false;
    }
    format = avformat_alloc_context();
    if (!format) return false;
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return false;  // frees format
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    video_index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audio_index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, video_index, nullptr, 0);
    video = open_decoder(video_index);
    if (!video) return false;
    audio = open_decoder(audio_index);
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return packet && frame;
  }

  void take_video_frame() {
    if (!scaler) {
      scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width, height,
                              AV_PIX_FMT_RGB555LE, SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (!scaler) return;
    }
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
    int dst_stride[4] = {width * 2, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dst_stride);
    frames.push_back(std::move(pixels));
    ++stats.frames_decoded;
  }

  void take_audio_frame() {
    if (!ring) return;  // silent: no device
    if (!resampler) {
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &frame->ch_layout,
                              static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
          swr_init(resampler) < 0) {
        swr_free(&resampler);
        return;
      }
    }
    int out_samples = swr_get_out_samples(resampler, frame->nb_samples);
    if (out_samples <= 0) return;
    size_t at = pending_audio.size();
    pending_audio.resize(at + static_cast<size_t>(out_samples) * 4);
    uint8_t* out = pending_audio.data() + at;
    int got = swr_convert(resampler, &out, out_samples, const_cast<const uint8_t**>(frame->extended_data),
                          frame->nb_samples);
    pending_audio.resize(at + static_cast<size_t>(std::max(got, 0)) * 4);
  }

  void drain(AVCodecContext* c, bool is_video) {
    while (avcodec_receive_frame(c, frame) == 0) {
      if (is_video) take_video_frame();
      else take_audio_frame();
      av_frame_unref(frame);
    }
  }

  // Reads and decodes one packet; at the end of the file flushes the decoders once.
  void decode_step() {
    if (at_end) return;
    if (av_read_frame(format, packet) < 0) {
      at_end = true;
      avcodec_send_packet(video, nullptr);
      drain(video, true);
      if (audio) {
        avcodec_send_packet(audio, nullptr);
        drain(audio, false);
      }
      return;
    }
    if (packet->stream_index == video_index) {
      if (avcodec_send_packet(video, packet) == 0) drain(video, true);
    } else if (audio && packet->stream_index == audio_index) {
      if (avcodec_send_packet(audio, packet) == 0) drain(audio, false);
    }
    av_packet_unref(packet);
  }

  // Sound decoded and not yet played; with no device, enough by definition.
  int64_t sound_ahead() const {
    return ring ? written - played + static_cast<int64_t>(pending_audio.size()) : kSoundAhead;
  }

  // The play cursor, unwrapped: bytes of the ring played since playback started. Read at least
  // once per ring's length (the loop reads it every millisecond).
  void follow_cursor() {
    if (!ring) return;
    const int32_t pos = audio_position(ring);
    played += ((pos - cursor + kAudioRing) % kAudioRing);
    cursor = pos;
  }

  // Moves resampled sound into the ring just ahead of what is still to be played. When the cursor
  // has run past the sound (the decoder fell behind), the sound goes on from the cursor rather than
  // a whole ring later.
  void feed_audio() {
    if (!ring) return;
    follow_cursor();
    if (written < played) {
      written = played;
      write_offset = cursor;
    }
    if (pending_audio.empty()) return;
    const int64_t space = kAudioRing - 4 - (written - played);
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(pending_audio.size()), space)) & ~3;
    if (n <= 0) return;
    audio_write(ring, write_offset, pending_audio.data(), n);
    // Lateness on the mixer's clock: where the cursor will reach this sound, against its place in
    // the movie's sound.
    stats.audio_late_ms = std::max(stats.audio_late_ms, (written - stats.audio_bytes) * 1000 / (kAudioRate * 4));
    written += n;
    write_offset = (write_offset + n) % kAudioRing;
    stats.audio_bytes += n;
    pending_audio.erase(pending_audio.begin(), pending_audio.begin() + n);
    // Silence just past the sound, in case the cursor ever runs past it: never an old lap's sound.
    const int32_t guard = static_cast<int32_t>(std::min<int64_t>(space - n, kSilenceGuard)) & ~3;
    if (guard > 0) audio_write(ring, write_offset, kSilence.data(), guard);
  }
};

}  // namespace

MovieResult play_movie(const MovieSource& source, int width, int height, const MovieSink& sink, MovieStats* stats) {
  if (width <= 0 || height <= 0 || !source.read || !source.seek) return MovieResult::NotAMovie;
  av_log_set_level(AV_LOG_QUIET);
  Player p;
  p.source = &source;
  p.width = width;
  p.height = height;
  if (!p.open()) return MovieResult::NotAMovie;

  AVRational rate = p.format->streams[p.video_index]->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = p.format->streams[p.video_index]->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
  // Frames are timed by their count: the last one out of the decoder has no timestamp.
  auto due_ms = [&](int64_t n) { return n * 1000 * rate.den / rate.num; };

  if (p.audio) {
    p.audio_device = audio_open();
    if (p.audio_device) p.ring = audio_create(AudioFormat{2, kAudioRate, 16}, kAudioRing);
  }
  // Start with a picture and half a second of sound in hand, so the sound starts with the picture.
  while (!p.at_end && (p.frames.empty() || p.sound_ahead() < kSoundAhead) && p.frames.size() < kMaxQueuedFrames)
    p.decode_step();
  p.feed_audio();
  if (p.ring) audio_play(p.ring, true);
  uint32_t t0 = ticks();
  MovieResult result = MovieResult::Ended;
  for (;;) {
    // Keep pictures ready and the sound about half a second ahead of the cursor.
    while (!p.at_end && (p.frames.size() < 2 || p.sound_ahead() < kSoundAhead) && p.frames.size() < kMaxQueuedFrames)
      p.decode_step();
    p.feed_audio();
    int64_t now = static_cast<int32_t>(ticks() - t0);
    if (!p.frames.empty() && now >= due_ms(p.stats.frames_shown)) {
      if (sink.frame) sink.frame(sink.ctx, p.frames.front().data(), width, height);
      p.frames.pop_front();
      ++p.stats.frames_shown;
    }
    if (sink.stop_requested && sink.stop_requested(sink.ctx)) {
      result = MovieResult::Stopped;
      break;
    }
    // The end: the last picture's time has come and the mixer has played the last sound.
    p.follow_cursor();
    if (p.at_end && p.frames.empty() && p.pending_audio.empty() && p.played >= p.written &&
        now >= due_ms(p.stats.frames_shown))
      break;
    sleep_ms(1);
  }
  p.follow_cursor();
  p.stats.audio_unplayed_bytes = std::max<int64_t>(0, p.written - p.played);
  if (p.ring) audio_stop(p.ring);
  if (stats) *stats = p.stats;
  return result;
}

}  // namespace plat

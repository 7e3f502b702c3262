/*
 * Plays a movie through FFmpeg one frame at a time, demuxing, decoding and converting it to 16-bit
 * pixels. Open builds a State with the demuxer, decoders and reusable frames. After that the
 * caller repeats DecodeFrame, CopyToBuffer, ShouldWait and NextFrame in that order. Reading
 * packets for the next picture also brings up sound packets, which are decoded on the spot and
 * passed to the sound handler, so sound advances only while pictures are being decoded. m_decoded
 * marks that the current picture is held, and m_due is the moment it may be replaced.
 */
#include "platform/MovieDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace platform
{

// Owns every FFmpeg object of one open movie. Members start null and the free calls accept null,
// so a half-built State can be deleted at any point of a failed Open.
struct MovieDecoder::State
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    int videoStream = -1;
    int soundStream = -1;
    AVFrame* frame = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    bool endOfFile = false;
    std::vector<int16_t> samples;
    // The converted frame, allocated by the media library with the alignment and row padding that
    // its converters write whole blocks into.
    uint8_t* converted[4] = {};
    int convertedStrides[4] = {};
    int convertedWidth = 0;
    int convertedHeight = 0;

    ~State()
    {
        // av_image_alloc makes a single block whose address is in the first entry, so freeing that
        // one releases the whole picture.
        av_freep(&converted[0]);
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&soundFrame);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        avformat_close_input(&format);
    }
};

namespace
{

// Returns an opened decoder that the caller must free, or null when the codec is unknown or will
// not start.
AVCodecContext* OpenDecoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0)
    {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

} // namespace

MovieDecoder::MovieDecoder() = default;

MovieDecoder::~MovieDecoder()
{
    Close();
}

bool MovieDecoder::IsOpen() const
{
    return m_state != nullptr;
}

// Also the first step of Open, so a decoder can be reused. The sound handler survives, and m_due
// may stay stale because ShouldWait ignores it while m_pacing is false.
void MovieDecoder::Close()
{
    delete m_state;
    m_state = nullptr;
    m_width = m_height = m_frameCount = m_currentFrame = 0;
    m_decoded = m_pacing = false;
}

bool MovieDecoder::Open(const std::string& nativePath)
{
    Close();
    // This level applies to FFmpeg in the whole process, not just to this movie.
    av_log_set_level(AV_LOG_ERROR);
    State* state = new State;
    // On failure avformat_open_input frees the context and nulls the pointer, so deleting the
    // State does not free it twice.
    if (avformat_open_input(&state->format, nativePath.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(state->format, nullptr) < 0)
    {
        delete state;
        return false;
    }
    state->videoStream = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (state->videoStream < 0 || !(state->video = OpenDecoder(state->format->streams[state->videoStream])))
    {
        delete state;
        return false;
    }
    state->soundStream =
        av_find_best_stream(state->format, AVMEDIA_TYPE_AUDIO, -1, state->videoStream, nullptr, 0);
    // Sound is optional: if its decoder cannot be opened, the pointer stays null and the movie
    // plays silently.
    if (state->soundStream >= 0)
        state->sound = OpenDecoder(state->format->streams[state->soundStream]);
    state->frame = av_frame_alloc();
    state->soundFrame = av_frame_alloc();
    state->packet = av_packet_alloc();
    if (!state->frame || !state->soundFrame || !state->packet)
    {
        delete state;
        return false;
    }

    AVStream* stream = state->format->streams[state->videoStream];
    // From here m_state owns the State, so later failures go through Close. CountFrames needs it
    // set, as it reads the video stream's index from it.
    m_state = state;
    m_width = uint32_t(std::max(0, state->video->width));
    m_height = uint32_t(std::max(0, state->video->height));
    AVRational rate = av_guess_frame_rate(state->format, stream, nullptr);
    m_frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    // Zero here means that the container does not state the number of frames.
    if (stream->nb_frames > 0)
        m_frameCount = uint32_t(std::min<int64_t>(stream->nb_frames, UINT32_MAX));
    else if (!CountFrames(nativePath))
    {
        Close();
        return false;
    }
    return true;
}

// Reads the file through a second context, leaving the playing one at its start. It counts the
// non-empty video packets without decoding them.
bool MovieDecoder::CountFrames(const std::string& nativePath)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, nativePath.c_str(), nullptr, nullptr) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    uint32_t count = 0;
    while (packet && av_read_frame(format, packet) >= 0)
    {
        if (packet->stream_index == m_state->videoStream && packet->size > 0)
            count++;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    m_frameCount = count;
    return true;
}

bool MovieDecoder::DecodeFrame()
{
    if (!m_state)
        return false;
    if (m_decoded)
        return true;
    State& s = *m_state;
    // Asks the decoder for a picture first and feeds it a packet only when it answers EAGAIN. One
    // picture may need several packets, and one packet may yield none.
    for (;;)
    {
        int result = avcodec_receive_frame(s.video, s.frame);
        if (result == 0)
            break;
        // Once draining has begun there is nothing left to feed, so any result but a picture ends
        // the movie.
        if (result != AVERROR(EAGAIN) || s.endOfFile)
            return false;
        if (av_read_frame(s.format, s.packet) < 0)
        {
            s.endOfFile = true;
            avcodec_send_packet(s.video, nullptr); // drain what the decoder still holds
            continue;
        }
        // An empty packet would read as the end of the stream to the decoder.
        if (s.packet->stream_index == s.videoStream && s.packet->size > 0)
            avcodec_send_packet(s.video, s.packet);
        else if (s.packet->stream_index == s.soundStream)
            HandleSoundPacket();
        av_packet_unref(s.packet);
    }
    m_decoded = true;
    // The clock starts with the first decoded picture, not at Open, so time spent before it does
    // not count. At 25 frames a second it is due for replacement 40 ms later.
    if (!m_pacing)
    {
        m_pacing = true;
        m_due = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(GetFrameTime()));
    }
    return true;
}

void MovieDecoder::HandleSoundPacket()
{
    State& s = *m_state;
    if (!s.sound || !m_soundHandler || avcodec_send_packet(s.sound, s.packet) < 0)
        return;
    while (avcodec_receive_frame(s.sound, s.soundFrame) == 0)
    {
        // Mono stays mono and anything wider is mixed down to stereo: 6 channels give 2.
        uint32_t channels = uint32_t(std::clamp(s.soundFrame->ch_layout.nb_channels, 1, 2));
        // Built on the first sound frame, whose format is known by then. Input and output rates
        // are equal, so only the sample format and the channel layout change.
        if (!s.resampler)
        {
            AVChannelLayout layout;
            av_channel_layout_default(&layout, int(channels));
            if (swr_alloc_set_opts2(&s.resampler, &layout, AV_SAMPLE_FMT_S16, s.soundFrame->sample_rate,
                                    &s.soundFrame->ch_layout, AVSampleFormat(s.soundFrame->format),
                                    s.soundFrame->sample_rate, 0, nullptr) < 0 ||
                swr_init(s.resampler) < 0)
            {
                swr_free(&s.resampler);
                av_frame_unref(s.soundFrame);
                return;
            }
        }
        // Leaves room for 64 extra samples per channel. A stereo frame of 1024 gets 2176 values,
        // which is a capacity of 1088 per channel.
        s.samples.resize(size_t(s.soundFrame->nb_samples) * channels + 64 * channels);
        uint8_t* out = reinterpret_cast<uint8_t*>(s.samples.data());
        int produced =
            swr_convert(s.resampler, &out, int(s.samples.size() / channels),
                        const_cast<const uint8_t**>(s.soundFrame->extended_data), s.soundFrame->nb_samples);
        // The samples lie in a buffer that the next sound frame overwrites, so the handler must
        // finish with them before it returns.
        if (produced > 0)
            m_soundHandler(s.samples.data(), uint32_t(produced), channels,
                           uint32_t(s.soundFrame->sample_rate));
        av_frame_unref(s.soundFrame);
    }
}

bool MovieDecoder::CopyToBuffer(void* pixels, uint32_t pitchBytes, uint32_t bufferWidth,
                                uint32_t bufferHeight, int32_t x, int32_t y, MoviePixelFormat format)
{
    if (!m_state || !m_decoded || !pixels)
        return false;
    AVFrame* frame = m_state->frame;
    int width = frame->width, height = frame->height;
    if (width <= 0 || height <= 0)
        return false;
    AVPixelFormat target = format == MoviePixelFormat::Rgb565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE;
    // Reuses the scaler while its parameters stay the same, and otherwise frees it and returns
    // another, so the stored pointer must be replaced. Source and target sizes match: only the
    // pixel format changes.
    m_state->scaler = sws_getCachedContext(m_state->scaler, width, height, AVPixelFormat(frame->format),
                                           width, height, target, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_state->scaler)
        return false;
    State& st = *m_state;
    // Only a change of size needs a new block, since both target formats take two bytes per pixel.
    if (!st.converted[0] || st.convertedWidth != width || st.convertedHeight != height)
    {
        av_freep(&st.converted[0]);
        st.convertedWidth = st.convertedHeight = 0;
        if (av_image_alloc(st.converted, st.convertedStrides, width, height, target, 64) < 0)
            return false;
        st.convertedWidth = width;
        st.convertedHeight = height;
    }
    sws_scale(st.scaler, frame->data, frame->linesize, 0, height, st.converted, st.convertedStrides);

    // Only the part of the frame that falls inside the buffer is written.
    int64_t firstColumn = std::max<int64_t>(0, -int64_t(x));
    // With a 320-wide frame in a 640-wide buffer, x = 500 copies columns 0 to 139 and x = -10
    // copies columns 10 to 319. The 64-bit arithmetic keeps extreme offsets from overflowing.
    int64_t lastColumn = std::min<int64_t>(width, int64_t(std::min(bufferWidth, pitchBytes / 2)) - x);
    int64_t firstRow = std::max<int64_t>(0, -int64_t(y));
    int64_t lastRow = std::min<int64_t>(height, int64_t(bufferHeight) - y);
    // A frame wholly beside the buffer counts as success. Without this return, a negative width
    // would become a huge memcpy size.
    if (firstColumn >= lastColumn)
        return true;
    for (int64_t row = firstRow; row < lastRow; row++)
    {
        uint8_t* target =
            static_cast<uint8_t*>(pixels) + (row + y) * int64_t(pitchBytes) + (firstColumn + x) * 2;
        std::memcpy(target, st.converted[0] + row * st.convertedStrides[0] + firstColumn * 2,
                    size_t(lastColumn - firstColumn) * 2);
    }
    return true;
}

double MovieDecoder::GetFrameTime() const
{
    // A header may claim any rate; a frame never holds the player (and its input) longer than this.
    constexpr double longestFrame = 1.0;
    // 25 frames a second give 0.04 s, while half a frame a second gives 1 s instead of 2.
    return std::min(1.0 / m_frameRate, longestFrame);
}

// Does not block: the caller asks again until it turns false.
bool MovieDecoder::ShouldWait() const
{
    return m_pacing && std::chrono::steady_clock::now() < m_due;
}

void MovieDecoder::NextFrame()
{
    if (!m_state)
        return;
    m_currentFrame++;
    m_decoded = false;
    av_frame_unref(m_state->frame);
    auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(GetFrameTime()));
    // Counts from the previous due time, not from now, so small delays do not add up: a frame due
    // at 100 ms and advanced at 105 makes the next due at 140.
    m_due += period;
    // After a pause the movie goes on from where it stopped rather than racing to catch up.
    auto now = std::chrono::steady_clock::now();
    // Lateness of up to one period is caught up. With a 40 ms period and a new due time of 140, a
    // call at 150 keeps 140, but one at 500 moves it to 540.
    if (m_due + period < now)
        m_due = now + period;
}

} // namespace platform

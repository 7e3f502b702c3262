/*
 * Turns 5-6-5 pictures and plain samples into an AVI file through FFmpeg. Open builds the whole
 * chain in a State object and writes the container header. AddFrame converts a picture to the
 * codec's YUV layout, sends it to the encoder and lets Drain move finished packets into the file,
 * while AddSound writes its packets straight to the container. Close flushes, writes the trailer
 * and frees the State. m_failed remembers a failure in between, so that Close can report it.
 */
#include "platform/MovieEncoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace platform
{

struct MovieEncoder::State
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVStream* sound = nullptr;
    uint32_t soundChannels = 0;
    uint32_t soundRate = 0;
    // Counted in sample frames: after blocks of 1024 and 512 it stands at 1536.
    int64_t nextSoundPts = 0;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int64_t nextPts = 0;
    bool headerWritten = false;

    ~State()
    {
        // FFmpeg's free functions accept null, so a half-built State can be deleted too. The file
        // is closed before the format context goes, because pb is reached through it.
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format)
        {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

MovieEncoder::~MovieEncoder()
{
    Close();
}

// Each failure after the State exists goes through Close, which frees what was made so far and
// leaves m_state null, so AddFrame and AddSound then refuse.
bool MovieEncoder::Open(const std::string& nativePath, uint32_t width, uint32_t height,
                        uint32_t framesPerSecond, const std::string& codecName, uint32_t soundChannels,
                        uint32_t soundRate)
{
    Close();
    m_failed = false;
    // 4:2:0 pictures store one chroma sample for each 2 by 2 block, hence the even sides. The OR
    // tests both lowest bits at once: 640 | 481 is odd.
    if (width == 0 || height == 0 || (width | height) & 1 || framesPerSecond == 0 || soundChannels > 2 ||
        (soundChannels != 0 && soundRate == 0))
        return false;
    av_log_set_level(AV_LOG_ERROR);
    State* s = new State;
    m_state = s;
    const AVCodec* codec = codecName.empty() ? avcodec_find_encoder(AV_CODEC_ID_MPEG4)
                                             : avcodec_find_encoder_by_name(codecName.c_str());
    if (!codec || avformat_alloc_output_context2(&s->format, nullptr, "avi", nativePath.c_str()) < 0 ||
        !(s->stream = avformat_new_stream(s->format, nullptr)) || !(s->codec = avcodec_alloc_context3(codec)))
    {
        Close();
        return false;
    }
    s->codec->width = int(width);
    s->codec->height = int(height);
    // One tick is one frame, so AddFrame can simply count: at 25 frames a second, time stamp 50 is
    // second 2.
    s->codec->time_base = AVRational{1, int(framesPerSecond)};
    s->codec->framerate = AVRational{int(framesPerSecond), 1};
    s->codec->pix_fmt = codec->id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    s->codec->gop_size = 12;
    s->codec->max_b_frames = 0; // every packet is one frame, so containers count frames right
    // A quarter of a bit per pixel: 640 x 480 at 30 frames gives 2304000 bits a second. The cast
    // comes first so that the product is 64 bits wide.
    s->codec->bit_rate = int64_t(width) * height * framesPerSecond / 4;
    // Such containers keep the codec's setup data in their header, and the encoder has to know
    // this before avcodec_open2.
    if (s->format->oformat->flags & AVFMT_GLOBALHEADER)
        s->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (avcodec_open2(s->codec, codec, nullptr) < 0 || !s->frame || !s->packet ||
        avcodec_parameters_from_context(s->stream->codecpar, s->codec) < 0)
    {
        Close();
        return false;
    }
    // This is a request: avformat_write_header may choose another time base, which is why Drain
    // rescales each packet.
    s->stream->time_base = s->codec->time_base;
    if (soundChannels != 0)
    {
        // Plain samples need no encoder: each block of them is one packet.
        if (!(s->sound = avformat_new_stream(s->format, nullptr)))
        {
            Close();
            return false;
        }
        AVCodecParameters* p = s->sound->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_PCM_S16LE;
        p->sample_rate = int(soundRate);
        av_channel_layout_default(&p->ch_layout, int(soundChannels));
        p->format = AV_SAMPLE_FMT_S16;
        p->bits_per_coded_sample = 16;
        p->block_align = int(2 * soundChannels);
        p->bit_rate = int64_t(soundRate) * soundChannels * 16;
        s->sound->time_base = AVRational{1, int(soundRate)};
        s->soundChannels = soundChannels;
        s->soundRate = soundRate;
    }
    s->frame->format = s->codec->pix_fmt;
    s->frame->width = int(width);
    s->frame->height = int(height);
    s->scaler = sws_getContext(int(width), int(height), AV_PIX_FMT_RGB565LE, int(width), int(height),
                               s->codec->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    // The header comes last, as it needs the filled-in streams and an open file.
    if (!s->scaler || av_frame_get_buffer(s->frame, 0) < 0 ||
        avio_open(&s->format->pb, nativePath.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(s->format, nullptr) < 0)
    {
        Close();
        return false;
    }
    s->headerWritten = true;
    return true;
}

// Fetches packets until the encoder has no more to give. EAGAIN means it wants another frame
// first, EOF that a flush is complete; both count as success.
bool MovieEncoder::Drain()
{
    State& s = *m_state;
    for (;;)
    {
        int result = avcodec_receive_packet(s.codec, s.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return false;
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        // The call takes over the packet's data and leaves s.packet blank for the next round.
        if (av_interleaved_write_frame(s.format, s.packet) < 0)
            return false;
    }
}

bool MovieEncoder::AddFrame(const uint16_t* pixels, uint32_t pitchPixels)
{
    if (!m_state || !pixels)
        return false;
    State& s = *m_state;
    // The encoder may still hold the previous picture; the frame then gets a new buffer, so that
    // picture is not overwritten.
    if (av_frame_make_writable(s.frame) < 0)
        return m_failed = true, false;
    const uint8_t* source[4] = {reinterpret_cast<const uint8_t*>(pixels), nullptr, nullptr, nullptr};
    int sourceStride[4] = {int(pitchPixels * 2), 0, 0, 0};
    sws_scale(s.scaler, source, sourceStride, 0, s.codec->height, s.frame->data, s.frame->linesize);
    s.frame->pts = s.nextPts++;
    if (avcodec_send_frame(s.codec, s.frame) < 0 || !Drain())
        return m_failed = true, false;
    return true;
}

bool MovieEncoder::AddSound(const int16_t* samples, uint32_t frameCount)
{
    if (!m_state || !m_state->sound || !samples)
        return false;
    State& s = *m_state;
    AVPacket* packet = av_packet_alloc();
    // One sample frame has a sample for each channel: 1024 stereo frames are 4096 bytes.
    const int bytes = int(frameCount * s.soundChannels * sizeof(int16_t));
    bool ok = packet && av_new_packet(packet, bytes) == 0;
    if (ok)
    {
        // The container stores the samples little-endian, as this machine holds them.
        std::memcpy(packet->data, samples, size_t(bytes));
        packet->stream_index = s.sound->index;
        packet->pts = packet->dts = s.nextSoundPts;
        packet->duration = frameCount;
        s.nextSoundPts += frameCount;
        av_packet_rescale_ts(packet, AVRational{1, int(s.soundRate)}, s.sound->time_base);
        ok = av_interleaved_write_frame(s.format, packet) >= 0;
    }
    av_packet_free(&packet);
    if (!ok)
        m_failed = true;
    return ok;
}

bool MovieEncoder::Close()
{
    if (!m_state)
        return false;
    bool ok = !m_failed;
    if (m_state->headerWritten)
    {
        // A null frame starts the flush, and Drain then runs to EOF. 'ok' stands last here and
        // below so that an earlier failure does not skip the calls.
        ok = avcodec_send_frame(m_state->codec, nullptr) >= 0 && Drain() && ok;
        ok = av_write_trailer(m_state->format) >= 0 && ok;
    }
    else
        ok = false;
    delete m_state;
    m_state = nullptr;
    return ok;
}

} // namespace platform

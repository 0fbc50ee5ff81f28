#!/usr/bin/env bash
# The real program's minute chime reaches a sound device: a private PulseAudio server with a
# null sink is started here, the program (a copy in a fresh folder, with the chime on for every
# minute) plays through it, and the test sees the program's stream on the sink and records the
# tone from the sink's monitor. A stream or the player's progress alone proves nothing: without
# a device the media backend plays into a fake sink and reports progress all the same.
# Runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin sound
chmod 755 "$work"

# ---- A private PulseAudio server with one null sink ----------------------------------------
# PulseAudio refuses to run as root outside its system mode, so as root it runs as its own
# system user, in folders that user owns; the socket allows anonymous clients.
pulse_dir="$work/pulse"
mkdir -p "$pulse_dir/home" "$pulse_dir/runtime" "$pulse_dir/socket"
chmod 700 "$pulse_dir/runtime"
chmod 755 "$pulse_dir" "$pulse_dir/socket"
# One fixed rate: a switch of the sink's rate when a stream arrives suspends the monitor and
# the recording would miss the sound.
mkdir -p "$pulse_dir/home/.config/pulse"
printf 'default-sample-rate = 48000\nalternate-sample-rate = 48000\n' \
  >"$pulse_dir/home/.config/pulse/daemon.conf"
as_pulse=()
if [ "$(id -u)" -eq 0 ]; then
  user=pulse
  getent passwd "$user" >/dev/null || user=nobody
  chown -R "$user:" "$pulse_dir"
  as_pulse=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
fi
socket="$pulse_dir/socket/native"
"${as_pulse[@]}" env -i PATH=/usr/bin:/bin HOME="$pulse_dir/home" XDG_RUNTIME_DIR="$pulse_dir/runtime" \
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
  --load="module-null-sink sink_name=dwellmark_test" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" \
  >"$work/pulseaudio.log" 2>&1 &
helpers+=($!)
export PULSE_SERVER="unix:$socket"
if ! wait_until 100 pactl info >/dev/null 2>&1; then
  echo "test_sound: PulseAudio did not start" >&2
  cat "$work/pulseaudio.log" >&2
  exit 1
fi

# ---- The sounds -------------------------------------------------------------------------------
python3 - "$work/chime.wav" <<'EOF'
import math, struct, sys, wave
rate = 22050
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(16000 * math.sin(2 * math.pi * 440 * i / rate)))
                           for i in range(rate * 2)))
EOF

# Whether program $1 has a stream on the sink that is not corked (it is playing).
playing_stream_of() {
  pactl list sink-inputs 2>/dev/null | awk -v pid="$1" '
    /^Sink Input #/ { corked = ""; owner = "" }
    /Corked: no/ { corked = 1 }
    $0 ~ "application.process.id = \"" pid "\"" { owner = 1 }
    corked && owner { found = 1 }
    END { exit found ? 0 : 1 }'
}

# The loudest sample of a raw s16le recording.
peak_of() {
  python3 - "$1" <<'EOF'
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
print(max((abs(s) for s in samples), default=0))
EOF
}

loud() { [ "$(peak_of "$1")" -gt 4000 ]; }

# Ends program $pid and waits until the sink holds no stream: a program that was playing takes
# its time to end on a loaded machine and plays on meanwhile, into the next recording.
sink_without_streams() { [ -z "$(pactl list short sink-inputs 2>/dev/null)" ]; }
end_program() {
  kill "$pid"
  wait_until 100 sink_without_streams || fail "a stream stayed on the sink after the program ended"
}

# Starts a copy of the program in folder $1 whose chime setting is $2; sets $pid.
start_program() {
  local folder=$1 chime=$2
  copy_program "$folder"
  printf '[MainSettings]\r\nPlaySoundMinuteToPlay=%s\r\nMinuteToPlay=1\r\nSoundFileMinuteToPlay=%s\r\n' \
    "$chime" "$work/chime.wav" >"$folder/dwellmark.ini"
  launch_program "$folder" "$folder.log" XDG_CONFIG_HOME="$folder/config"
  if ! wait_until 200 has_program_window "$pid"; then
    fail "$folder: no window appeared"
    cat "$folder.log" >&2
    return 1
  fi
}

# ---- The chime plays into the sink ----------------------------------------------------------
# Records the sink's monitor into file $1 with a small buffer; sets $recorder.
record() {
  parec -d dwellmark_test.monitor --raw --format=s16le --channels=1 --rate=8000 \
    --latency-msec=20 >"$1" &
  recorder=$!
  helpers+=("$recorder")
}
stop_recording() {
  sleep 0.5 # the last of the sound through the buffer
  kill "$recorder"
  wait "$recorder" 2>/dev/null
}

# ---- The chime plays into the sink ----------------------------------------------------------
# PulseAudio on a loaded machine now and then hands a fresh stream's first seconds to nobody
# (seen about once in five CI-like runs: the stream plays, the monitor records silence), so a
# silent first attempt gets one more, with a fresh program and a fresh recording.
peak=0
for attempt in 1 2; do
  record "$work/chime$attempt.raw"
  if start_program "$work/chime$attempt" 1; then
    # The first tick (after 3 s) finds the chime minute: every minute is one with MinuteToPlay 1.
    if wait_until 150 playing_stream_of "$pid"; then
      # The null sink can hold a stream that waited corked for a few seconds before it takes
      # its data (measured: about 3 s), so wait for the tone rather than for a fixed time.
      wait_until 100 loud "$work/chime$attempt.raw"
    else
      fail "no playing stream of the program appeared on the sink"
      pactl list sink-inputs >&2
      cat "$work/chime$attempt.log" >&2
    fi
    end_program
  fi
  stop_recording
  peak=$(peak_of "$work/chime$attempt.raw")
  echo "chime (attempt $attempt): loudest recorded sample $peak"
  [ "$peak" -gt 4000 ] && break
done
[ "$peak" -gt 4000 ] || fail "the sink's monitor recorded no tone (peak $peak)"

# ---- Where the window in front cannot be sampled the chime still sounds ----------------------
# Qt's offscreen platform gives the program no desktop to sample (tracking is unavailable), yet
# the tick keeps the clock and the chime.
folder="$work/unsampled"
copy_program "$folder"
printf '[MainSettings]\r\nPlaySoundMinuteToPlay=1\r\nMinuteToPlay=1\r\nSoundFileMinuteToPlay=%s\r\n' \
  "$work/chime.wav" >"$folder/dwellmark.ini"
launch_program "$folder" "$folder.log" XDG_CONFIG_HOME="$folder/config" QT_QPA_PLATFORM=offscreen
wait_until 150 playing_stream_of "$pid" ||
  fail "without a foreground to sample the chime did not play: $(cat "$folder.log")"
end_program

# ---- With the chime off the program stays silent ---------------------------------------------
record "$work/quiet.raw"
if start_program "$work/quiet" 0; then
  sleep 7 # two ticks
  playing_stream_of "$pid" && fail "the program played with the chime off"
  # Its three sounds are plain wave files, known to play without the media framework, which
  # is loaded only when a sound is due.
  grep -q libgstreamer "/proc/$pid/maps" &&
    fail "the media framework was loaded though no sound was due"
  kill "$pid"
fi
stop_recording
peak=$(peak_of "$work/quiet.raw")
echo "quiet: loudest recorded sample $peak"
[ "$peak" -lt 100 ] || fail "the sink's monitor recorded sound with the chime off (peak $peak)"

desktop_test_finish "test_sound: all passed"

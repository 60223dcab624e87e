# Turns bench/run.sh's raw.txt into the table of medians and ratios (Markdown).
# awk -v small_bytes=N -v big_bytes=N -v when=TEXT -v rev=TEXT -f table.awk raw.txt
function median(label, key,    n, i, j, t, v) {
  n = 0
  for (i = 1; i <= count[label]; i++) { v = val[label, i, key]; if (v != "" && v != "nan" && v + 0 >= 0) a[++n] = v + 0 }
  if (n == 0) return "nan"
  for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function mb(b) { return sprintf("%.1f MB", b / 1048576) }
function ms(x) { return x == "nan" ? "–" : sprintf("%.0f ms", x) }
function ratio(x, y) { return (x == "nan" || y == "nan" || y == 0) ? "–" : sprintf("%.2f ×", x / y) }
{
  label = $1; i = ++count[label]
  for (f = 2; f <= NF; f++) { split($f, kv, "="); val[label, i, kv[1]] = kv[2] }
}
END {
  start = median("noop.start", "ms")
  printf "Benchmark of %s, %s, %d rounds (medians), %s\n\n", rev, when, count["noop.start"], ENVIRON["WINE_VERSION"]
  print "| figure | payload | AILirvoSetup | peer (NSIS) | ratio | goal |"
  print "|---|---|---|---|---|---|"
  for (s = 1; s <= 2; s++) {
    size = s == 1 ? "small" : "big"; bytes = s == 1 ? small_bytes : big_bytes
    w_o = median(size ".ours.window", "ms"); w_p = median(size ".peer.window", "ms")
    win[size] = w_o
    goal = size == "small" ? "≤ 1.20 ×" : "see below"
    printf "| first visible window | %s | %s | %s | %s | %s |\n", mb(bytes), ms(w_o), ms(w_p), ratio(w_o, w_p), goal
  }
  for (s = 1; s <= 2; s++) {
    size = s == 1 ? "small" : "big"; bytes = s == 1 ? small_bytes : big_bytes
    i_o = median(size ".ours.install", "ms"); i_p = median(size ".peer.install", "ms")
    printf "| silent install | %s | %s | %s | %s | %s |\n", mb(bytes), ms(i_o), ms(i_p), ratio(i_o, i_p), "≤ 1.50 ×"
    if (size == "small") { inst_small = i_o; peer_small = i_p }
  }
  for (s = 1; s <= 2; s++) {
    size = s == 1 ? "small" : "big"; bytes = s == 1 ? small_bytes : big_bytes
    ws = median(size ".ours.check", "peak_ws"); pf = median(size ".ours.check", "peak_pf")
    pi = median(size ".peer.install", "peak_ws"); po = median(size ".ours.install", "peak_ws")
    printf "| peak working set of `--engine-check` (private bytes) | %s | %s (%s) | – | %s of payload | %s |\n", mb(bytes), mb(ws), mb(pf), ratio(ws, bytes), (size == "big" ? "≤ payload + 64 MB = " mb(bytes + 67108864) : "")
    printf "| peak working set of the silent install | %s | %s | %s | %s | |\n", mb(bytes), mb(po), mb(pi), ratio(po, pi)
  }
  for (s = 1; s <= 2; s++) {
    size = s == 1 ? "small" : "big"; bytes = s == 1 ? small_bytes : big_bytes
    st = median(size ".ours.staging", "ms"); cp = median(size ".plain.copy", "ms")
    stage[size] = st
    printf "| staging (write, read back, CRC) vs plain CopyFile | %s | %s = %.0f MB/s | copy %s = %.0f MB/s | %s | ≥ 0.50 × |\n", mb(bytes), ms(st), (st > 0 ? bytes / 1048.576 / st : 0), ms(cp), (cp > 0 ? bytes / 1048.576 / cp : 0), ratio(cp, st)
  }
  e = median("small.engine.install", "ms")
  printf "\nProcess start under Wine (a program that loads user32 and does nothing): %s. The engine by itself (lirvo-setup.exe --install from the unpacked package): %s.\n", ms(start), ms(e)
  if (inst_small != "nan" && peer_small != "nan")
    printf "Silent install, 1.1 MB: AILirvoSetup.exe %s = the wizard's own process start and staging %s + the engine %s (of it %s process start); peer %s.\n", ms(inst_small), ms(inst_small - e), ms(e), ms(start), ms(peer_small)
  left = win["big"] - (1.2 * win["small"] + stage["big"])
  printf "First window with the big payload: %s against a goal of 1.2 × %s + staging %s = %s (%s %s).\n", ms(win["big"]), ms(win["small"]), ms(stage["big"]), ms(1.2 * win["small"] + stage["big"]), (left > 0 ? "over by" : "under by"), ms((left > 0 ? left : -left))
}
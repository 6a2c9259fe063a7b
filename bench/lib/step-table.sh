# Sourced by the benchmark scripts: writes a stored step table to standard output.
# shellcheck shell=bash
#   step_table ROWS CLICKING SECONDS CLICKS X0 XSPAN Y0 YSPAN
# A table of ROWS steps whose first CLICKING rows each wait SECONDS and click
# CLICKS times, at places spread over XSPAN x YSPAN pixels from X0, Y0 (row i
# at X0 + 37i mod XSPAN, Y0 + 53i mod YSPAN); the other rows are empty. The
# caller adds the [FORM] section it wants.
step_table() {
  local rows=$1 clicking=$2 seconds=$3 clicks=$4 x0=$5 xspan=$6 y0=$7 yspan=$8 i v section
  printf '[StepCount]\r\n#=%d\r\n' "$rows"
  for section in X Y MIN SEC '#' L; do
    printf '[%s]\r\n' "$section"
    for ((i = 0; i < clicking; i++)); do
      case $section in
        X) v=$((x0 + (i * 37) % xspan)) ;;
        Y) v=$((y0 + (i * 53) % yspan)) ;;
        MIN) v=0 ;;
        SEC) v=$seconds ;;
        '#') v=$clicks ;;
        L) v=0 ;;
      esac
      printf '%d=%s\r\n' "$i" "$v"
    done
  done
}

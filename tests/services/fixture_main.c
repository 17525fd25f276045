/* A program that does nothing; the tests read only the version record the build gives it. */
int main(void) {
    return 0;
}
